#pragma once

#include "game/weapons/bullets/damageable_projectile.h"

namespace qh {

/// An orb of stolen life on its way from a player into the skeleton. It never takes the damage itself: whoever
/// listens to its damage decides whether the shot ends it.
class SkeletonLeechProjectile : public DamageableProjectile {
public:
    static void Describe(Type<SkeletonLeechProjectile>& type) { type.Base<DamageableProjectile>(); }

    bool OnDamaged(DamageParams& dmg) override;
};

}  // namespace qh
