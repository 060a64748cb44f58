#pragma once

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "game/bosses/boss_state_machine.h"
#include "game/bosses/boss_types.h"
#include "game/weapons/damage/damage_type.h"

namespace qh {

class Boss;
class Collider;
struct DamageParams;

/// Death marks a death reaction; the others are hit reactions that differ only in name.
enum class EBossHitReactionType { Impact = 0, Block = 1, Evade = 2, Death = 3 };

/// When an authored reaction applies to a hit.
struct BossHitReactionCondition {
    static void Describe(Type<BossHitReactionCondition>& type);

    /// Uses a random draw first.
    bool Test(const Boss& character, const DamageParams& dmg) const;

    float Chance = 1.0f;
    EDamageType DamageTypes = EDamageType::All;
    int DamageMin = 0;                       ///< percent of the boss's default health
    int DamageMax = 1;                       ///< percent of the boss's default health
    std::vector<Ref<Collider>> HitPhantoms;  ///< empty for any collider
    float RefAngle = 0.0f;                   ///< degrees from the boss's facing
    float Arc = 360.0f;                      ///< degrees
    int MaxPower = 0;
    std::vector<BossStateRef> ValidStates;  ///< empty for any state
};

struct BossHitReactionAction {
    static void Describe(Type<BossHitReactionAction>& type);

    bool HasCooldown() const { return CooldownMin > 0.0f && CooldownMin <= CooldownMax; }

    EBossHitReactionType ActionType = EBossHitReactionType::Impact;
    bool OneShot = false;  ///< gone for good once chosen
    BossStateRef ForceState;
    std::vector<AnimData> Animations;  ///< the flinches
    float CooldownMin = 0.5f;          ///< seconds
    float CooldownMax = 2.0f;          ///< seconds
};

/// An authored reaction to hits or to the killing hit.
struct BossHitReaction {
    static void Describe(Type<BossHitReaction>& type);

    static bool IsDeath(const BossHitReaction& reaction) {
        return reaction.Action.ActionType == EBossHitReactionType::Death;
    }
    static bool IsNotDeath(const BossHitReaction& reaction) { return !IsDeath(reaction); }

    int ID = -1;  ///< the index in the boss's list, set when the boss is created; travels in damage messages
    std::string Name;
    float DamageScalar = 1.0f;
    BossHitReactionCondition Condition;
    BossHitReactionAction Action;
    bool Enabled = true;
};

/// A reaction taken out of the list while it cools down.
struct BossHitReactionCooldown {
    explicit BossHitReactionCooldown(BossHitReaction reaction);

    float Duration() const { return duration; }

    BossHitReaction HitReaction;
    float TimeElapsed = 0.0f;

private:
    float duration = 0.0f;
};

/// A named collider of a boss's body, which scales the damage of hits on it.
class HitPhantom : public Component {
public:
    static void Describe(Type<HitPhantom>& type);

    void EnablePhantom(bool enabled);

    /// The StringHash of the object's name, in which letter case counts.
    int ID = 0;
    std::string Name;
    Ref<Collider> Phantom;
    float DamageScalar = 1.0f;
    bool StartEnabled = true;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace qh
