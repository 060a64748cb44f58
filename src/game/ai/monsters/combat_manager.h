#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class AvatarBase;
class MonsterBase;

/// The director of the wave modes: which monster attacks whom, and from where.
class CombatManager : public Component {
public:
    /// A place around a player's spawn point, held by at most one monster.
    class AttackSlot {
    public:
        AttackSlot(Ref<Object> slot, float distSqr) : loc(slot), distToSpawnPointSqr(distSqr) {}

        Ref<Object> loc;
        Ref<MonsterBase> attacker;         ///< written only through MonsterBase::SetCurrentAttackSlot
        float distToSpawnPointSqr = 0.0f;  ///< square metres, when the slot was made
    };

    /// Whom the monster should go for; none when no player can be. May kill a monster that has nobody left.
    static Ref<AvatarBase> GetAvatarToTarget(Ref<MonsterBase> /*monster*/, bool /*allowTargetingTheDead*/) {
        Unbuilt();
        return nullptr;
    }
    /// Where the monster stands to attack the avatar.
    virtual Vec3 GetAttackSlotPosition(Ref<AvatarBase> /*targetAvatar*/, Ref<MonsterBase> /*monster*/) {
        Unbuilt();
        return kZero;
    }
    virtual void ClearAttackSlot(Ref<MonsterBase> /*monster*/) { Unbuilt(); }
};

}  // namespace qh
