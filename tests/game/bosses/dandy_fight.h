#pragma once

#include <string>

#include "game/avatar/avatar_base.h"
#include "game/bosses/boss.h"
#include "game/bosses/boss_hit_reaction.h"
#include "game/bosses/dandy/dandy_boss_behavior.h"
#include "game/core/entity_manager.h"

namespace qh::Dandy {

/// The Dandy himself, not one of his clones; null while he is not on.
inline Ref<Boss> Find() {
    for (const Ref<Boss>& boss : EntityManager<Boss>::GetEntries()) {
        if (boss && boss->GetBehavior<DandyBossBehavior>()) return boss;
    }
    return nullptr;
}

inline DandyBossBehavior& Behavior(const Ref<Boss>& boss) {
    return *boss->GetBehavior<DandyBossBehavior>();
}

inline std::string StateName(const Ref<Boss>& boss) {
    const BossState* state = boss && boss->GetStateMachine() ? boss->GetStateMachine()->GetCurrentState() : nullptr;
    return state ? state->Name : "";
}

/// Whether a bullet could meet him: his figure shows.
inline bool ChestShows(const Ref<Boss>& boss) {
    const Ref<HitPhantom> chest = boss ? boss->GetHitPhantom("Chest") : nullptr;
    return chest && chest->GetObject().IsActive();
}

/// What a player's bullet does when it meets his chest on this client, if his chest shows.
inline bool Shoot(const Ref<Boss>& boss, const Ref<AvatarBase>& shooter, float damage,
                  EDamageType type = EDamageType::Ranged) {
    if (!ChestShows(boss)) return false;
    const Ref<HitPhantom> chest = boss->GetHitPhantom("Chest");
    const Vec3 muzzle = shooter ? shooter->Position() + Vec3(0.0f, 1.5f, 0.0f) : kZero;
    DamageParams dmg(shooter, WeaponType::Punisher, damage, muzzle, chest->GetObject().Position());
    dmg.type = type;
    dmg.hitCollider = chest->Phantom;
    boss->OnDamaged(dmg);
    return true;
}

}  // namespace qh::Dandy
