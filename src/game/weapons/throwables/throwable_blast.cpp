/*
 * Carries out the end of an exploding item: the effect on each client, the damage from the owner
 * alone, then removal. The splash is centred on the item, so removal has to come last.
 */
#include "game/avatar/avatar_base.h"
#include "game/weapons/damage/hits.h"
#include "game/weapons/throwables/throwable.h"

namespace qh {

void Throwable::ApplySplash(const ThrownSplash& splash) const {
    const Ref<AvatarBase> cause = splash.attackerViewId != 0 ? AvatarBase::FindAvatar(splash.attackerViewId) : nullptr;
    const Vec3 center = Position();
    // Without a known attacker the hit still counts, but comes from the blast's centre instead of
    // the thrower's position.
    DamageParams hit(cause, splash.weapon, float(splash.damage), cause ? cause->Position() : center, center);
    hit.ownerOnly = true;
    Hits::Splash(hit, {.center = center,
                       .radius = splash.radius,
                       .falloff = splash.falloff,
                       .force = splash.force,
                       .layers = splash.layers,
                       .triggers = splash.triggers,
                       .fromCollider = true,
                       .spare = splash.spare});
}

void Throwable::ExplodeHere(std::span<const ImpactDef> impactFX, const ThrownSplash& splash) {
    StartImpactFX(impactFX, Position(), kUp);
    if (IsMine()) ApplySplash(splash);
    RemoveAfterUse();
}

}  // namespace qh
