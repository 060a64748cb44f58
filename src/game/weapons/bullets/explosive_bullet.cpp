/*
 * Replaces the single hit by a blast around a point. Each step checks the stretch ahead before it
 * moves, the reverse of the plain bullet's order. Explode takes the record out of the flight
 * first, so that nothing the blast sets off can end it again, and returns the object to the pool
 * last.
 */
#include "game/weapons/bullets/explosive_bullet.h"

#include "game/avatar/avatar_player.h"
#include "game/core/pools/object_pool.h"
#include "game/presentation/effects/fx_manager.h"

namespace qh {

void ExplosiveBullet::Describe(Type<ExplosiveBullet>& type) {
    QH_FIELDS(type.Base<CurvingBullet>(), splashDamageRadius, splashDamageCurve, explosionForce, layerMask,
              explosionLayerMask, impactFX);
}

void ExplosiveBullet::Advance() {
    const Vec3 step = BendPath();
    velocity = step / Time::kPhysicsStep;
    CheckCollision();
    // On a find it goes to the surface instead of a full step, so that it does not sink into what
    // it hit.
    GetObject().SetPosition(state == BulletState::ImpactNextFrame ? damageParams->hitPoint : Position() + step);
}

bool ExplosiveBullet::Explode(Vec3 center, Vec3 normal) {
    DamageParams hit = EndFlight();
    StartImpactFX(center, normal);
    const bool reachesTriggers = explosionLayerMask != LayerMask();
    const bool touched = Hits::Splash(hit, {.center = center,
                                            .radius = splashDamageRadius,
                                            .falloff = splashDamageCurve,
                                            .force = explosionForce,
                                            .layers = reachesTriggers ? explosionLayerMask : layerMask,
                                            .triggers = reachesTriggers ? Triggers::Hit : Triggers::Ignore});
    Hits::StrikeCollider(hit);
    ObjectPool::Release(GetObject());
    return touched;
}

void ExplosiveBullet::StartImpactFX(Vec3 hitPoint, Vec3 hitNormal) const {
    const ImpactDef* impact = ImpactDef::PickFrom(impactFX);
    if (!impact) return;
    impact->soundFX.PlayAt(Position());
    if (impact->spawnFxAtImpactPos) {
        // Turning the back axis onto the reversed normal points the effect's forward out of the
        // surface.
        FXManager::StartFX(impact->fxPrefab, hitPoint, FromToRotation(kBack, -hitNormal));
    } else {
        FXManager::StartFX(impact->fxPrefab, Position(), Rotation());
    }
}

void BulletOneShot::OnBulletImpact() {
    FadeFlightSound();
    // Read before Explode, which empties the record; a cause that is no player gets no report.
    const Ref<AvatarPlayer> shooter = damageParams->cause.As<AvatarPlayer>();
    const bool touched = Explode(damageParams->hitPoint, damageParams->hitNormal);
    if (shooter) touched ? shooter->OnBulletHit() : shooter->OnBulletMissed();
}

}  // namespace qh
