#pragma once

#include "engine/scene/component.h"

namespace qh {

class AvatarBase;
class MonsterSoul;

/// Where a player carries the souls of the monsters it has slain. The count lives in the avatar's match statistics,
/// so it reaches the other clients with them.
class MonsterSoulSink : public Component {
public:
    static void Describe(Type<MonsterSoulSink>& type);

    Ref<AvatarBase> Owner() const { return owner; }

    int GetNumSouls() const;
    /// Never below 0.
    void SetNumSouls(int numSouls);
    void ConsumeSoul(const MonsterSoul& soul);
    /// Takes at most what the store holds, and gives how many it took.
    int DrainSouls(int numSouls);

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    Ref<AvatarBase> owner;
};

}  // namespace qh
