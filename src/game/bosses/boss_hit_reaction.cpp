/*
 * Decides whether a hit sets off an authored reaction, draws how long a used reaction rests, and
 * switches the colliders that hits are matched against. Test weighs the hit against the boss's
 * health, state and facing, and each failed check ends it. A hit phantom's collider follows the
 * enabling and disabling of its component.
 */
#include "game/bosses/boss_hit_reaction.h"

#include <algorithm>

#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/physics/collider.h"
#include "game/bosses/boss.h"
#include "game/core/game_utils.h"
#include "game/core/name_id.h"
#include "game/core/pools/scene_pool.h"

namespace qh {

void BossHitReactionCondition::Describe(Type<BossHitReactionCondition>& type) {
    QH_FIELDS(type, Chance, DamageTypes, DamageMin, DamageMax, HitPhantoms, RefAngle, Arc, MaxPower, ValidStates);
}

bool BossHitReactionCondition::Test(const Boss& character, const DamageParams& dmg) const {
    if (Random::Range(0.0f, 1.0f) > Chance) return false;
    if (dmg.power > static_cast<float>(MaxPower)) return false;
    if (dmg.type != EDamageType::None && !DamageTypeMethods::Has(DamageTypes, dmg.type)) return false;
    // With phantoms listed, a hit that carries no collider fails too.
    if (!HitPhantoms.empty() &&
        (!dmg.hitCollider || std::ranges::find(HitPhantoms, dmg.hitCollider) == HitPhantoms.end())) {
        return false;
    }
    // Overkill is capped at 100 percent, so 300 damage against 200 health still fits a range that
    // ends at 100. A boss without default health counts each hit as 100.
    const float fraction = character.defaultHealth > 0.0f ? std::min(dmg.damage / character.defaultHealth, 1.0f) : 1.0f;
    const float percent = fraction * 100.0f;
    if (percent < static_cast<float>(DamageMin) || percent > static_cast<float>(DamageMax)) return false;
    if (!ValidStates.empty()) {
        const BossState* current = character.StateMachine ? character.StateMachine->GetCurrentState() : nullptr;
        const bool valid = current && std::ranges::any_of(ValidStates, [&](const BossStateRef& state) {
                               return state.ID == current->ID;
                           });
        if (!valid) return false;
    }
    // Half of the arc lies on each side of the reference: RefAngle 180 with Arc 90 accepts hits
    // within 45 degrees of straight behind.
    const float heading = GameUtils::GetHeading(dmg.hitPoint - character.Position());
    return std::abs(DeltaAngle(character.GetFacing() + RefAngle, heading)) <= Arc / 2.0f;
}

void BossHitReactionAction::Describe(Type<BossHitReactionAction>& type) {
    QH_FIELDS(type, ActionType, OneShot, ForceState, Animations, CooldownMin, CooldownMax);
}

void BossHitReaction::Describe(Type<BossHitReaction>& type) {
    QH_FIELDS(type, Name, DamageScalar, Condition, Action, Enabled);
}

// The draw reads the member, not the moved-from parameter, so HitReaction must stay declared
// before duration.
BossHitReactionCooldown::BossHitReactionCooldown(BossHitReaction reaction)
    : HitReaction(std::move(reaction)),
      duration(Random::Range(HitReaction.Action.CooldownMin, HitReaction.Action.CooldownMax)) {}

void HitPhantom::Describe(Type<HitPhantom>& type) {
    QH_FIELDS(type, DamageScalar, StartEnabled);
}

void HitPhantom::OnCreate() {
    Name = GetObject().Name();
    ID = StringHash(Name);
    Phantom = GetComponent<Collider>();
    if (!Phantom) Log::Error("[HitPhantom] Unable to find collider for weapon phantom!");
}

void HitPhantom::OnEnable() {
    // While the pool initializes, StartEnabled is not applied.
    if (ScenePool::isInitializing) return;
    EnablePhantom(StartEnabled);
}

void HitPhantom::OnDisable() {
    EnablePhantom(false);
}

void HitPhantom::EnablePhantom(bool enabled) {
    if (Phantom) Phantom->SetEnabled(enabled);
}

}  // namespace qh
