/*
 * Passes a live orb's hit to the listeners first, then reports whether damage remains.
 */
#include "game/bosses/skeleton/skeleton_leech_projectile.h"

namespace qh {

bool SkeletonLeechProjectile::OnDamaged(DamageParams& dmg) {
    if (IsDead()) return false;
    evt_OnDamaged.Raise(*this, dmg);
    return dmg.damage > 0.0f;
}

}  // namespace qh
