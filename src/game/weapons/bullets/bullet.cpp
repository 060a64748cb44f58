/*
 * Flies a pooled shot in fixed physics steps and turns what its ray meets into a delivered hit.
 * Launch stores the damage record and looks ahead at once; after that a step moves, looks again
 * and, on a find, marks the state so that the next step strikes. The record in damageParams
 * doubles as the flag for a flight in progress: without it a step does nothing. Hit and miss both
 * go through EndFlight, which empties that record, and then give the object back to the pool.
 */
#include "game/weapons/bullets/bullet.h"

#include "engine/physics/collider.h"
#include "engine/render/effects/ribbon_renderer.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/core/pools/object_pool.h"
#include "game/presentation/effects/fx_manager.h"

namespace qh {
namespace {

/// A target that comes towards the bullet this fast, in metres a second, must not slip between two steps.
constexpr float kTargetClosingSpeed = 5.5f;
/// Enough to look past the colliders of the shooter's own figure.
constexpr size_t kHitsLooked = 8;

}  // namespace

void Bullet::Describe(Type<Bullet>& type) {
    QH_FIELDS(type, bulletSpeed, maxFlightDistance, maxEffectiveRange, damageFalloff, impactLayers, trailPrefab,
              trailFadeSecs, trailEndSecs, bulletCollisionFrames, whizBySound);
}

void Bullet::OnCreate() {
    trail = GetComponentInChildren<TrailRenderer>();
}

void Bullet::OnEnable() {
    // The pool may have recalled this bullet in mid-flight.
    if (CarriesAltTrail()) FXManager::EndTrail(altTrail);
    CancelCalls();
    damageParams.reset();
    state = BulletState::Flying;
    if (!trail) return;
    trail->SetEnabled(true);
    trail->Clear();
}

bool Bullet::CarriesAltTrail() const {
    // A trail that now hangs under another object is no longer this bullet's to end.
    return altTrail && altTrail->GetObject().Parent() == &GetObject();
}

void Bullet::Launch(const DamageParams& shot) {
    damageParams = shot;
    state = BulletState::Flying;
    targetDir = shot.bulletVector;
    const Ref<GameManager> game = GameManager::Instance();
    currentSpeed = game ? bulletSpeed * game->BulletSpeedMultiplier : bulletSpeed;
    distancePerFrame = currentSpeed * Time::kPhysicsStep;
    currentFlightDistance = 0.0f;
    if (const auto secs = Hits::SecsToNearMiss(shot, targetDir, currentSpeed)) CallAfter(*secs, &Bullet::OnStartWhizBy);
    altTrail = FXManager::StartTrail(trailPrefab, GetObject(), trailFadeSecs);
    // A target right at the muzzle must be found before the first move carries the bullet past it.
    CheckCollision();
}

void Bullet::OnPhysicsStep() {
    if (!damageParams) return;
    if (state == BulletState::ImpactNextFrame) return OnBulletImpact();
    // The step is counted before it is flown: at 60 m/s and steps of 0.02 s each adds 1.2 m, so
    // with a limit of 100 m the 84th reaches 100.8 and ends the flight without moving.
    currentFlightDistance += distancePerFrame;
    if (currentFlightDistance > maxFlightDistance) return OnBulletMissed();
    Advance();
}

void Bullet::Advance() {
    GetObject().SetPosition(Position() + targetDir * distancePerFrame);
    CheckCollision();
}

void Bullet::CheckCollision() {
    std::array<RaycastHit, kHitsLooked> buffer;
    const std::span<RaycastHit> hits = Physics::Raycast(
        Ray(Position(), targetDir), buffer, Reach() + kTargetClosingSpeed * Time::kPhysicsStep, impactLayers);
    // A shot never hits its shooter, whose figure may lie across the line: a copy's arms follow the poses that the
    // network last gave, not the hand that aimed.
    const Object* shooter = damageParams && damageParams->cause ? &damageParams->cause->GetObject() : nullptr;
    const auto own = [&](const RaycastHit& hit) { return shooter && hit.collider->GetObject().IsWithin(*shooter); };
    const auto hit = std::ranges::find_if_not(hits, own);
    // Beyond Reach only something damageable counts, as only that may be closing in. The first hit
    // that is not the shooter's decides alone, so a wall in the extra stretch also hides a target
    // behind it.
    if (hit == hits.end() || (hit->distance > Reach() && !hit->collider->GetComponentInParent<IDamageable>())) return;
    SetupCollision(*hit);
    CancelCalls(&Bullet::OnStartWhizBy);
}

void Bullet::SetupCollision(const RaycastHit& hit) {
    damageParams->SetHit(hit);
    foundTarget = damageParams->target != nullptr;
    state = BulletState::ImpactNextFrame;
}

void Bullet::OnBulletImpact() {
    DamageParams hit = EndFlight();
    Hits::StrikeCollider(hit);
    ApplyDamage(hit);
    if (useDefaultImpactFX && hit.surfType != SurfaceType::NoHit) {
        const bool isSolid = hit.hitCollider && !hit.hitCollider->IsTrigger();
        Hits::ShowImpact(hit, hit.bulletVector, isSolid && (!hit.target || hit.target->AllowDecals()));
    }
    ObjectPool::Release(GetObject());
}

void Bullet::ApplyDamage(DamageParams& hit) const {
    // The target was found a step ago but has gone since: no damage is delivered, though the
    // impact can still be shown.
    if (foundTarget && !(hit.target && hit.hitCollider)) {
        hit.target = nullptr;
        return;
    }
    // At 30 m of a 60 m range the curve is read at 0.5. The clamp keeps the fall-off from raising
    // the damage.
    if (maxEffectiveRange > 0.0f)
        hit.damage *= Clamp01(damageFalloff.Evaluate(currentFlightDistance / maxEffectiveRange));
    // Whatever goes wrong in a receiver, the bullet must return to its pool.
    Guarded(this, [&] { Hits::Deliver(hit); });
}

void Bullet::OnBulletMissed() {
    if (const Ref<AvatarPlayer> shooter = EndFlight().cause.As<AvatarPlayer>()) shooter->OnBulletMissed();
    ObjectPool::Release(GetObject());
}

DamageParams Bullet::EndFlight() {
    if (trail) {
        trail->Clear();
        trail->SetEnabled(false);
    }
    // The trail leaves the bullet before the pool takes the object, so that it can fade on its
    // own.
    if (CarriesAltTrail()) FXManager::DetachAndEndTrail(altTrail, trailEndSecs);
    altTrail = nullptr;
    Sounds::Detach(std::exchange(whizByEmitter, -1));
    CancelCalls();
    return *std::exchange(damageParams, std::nullopt);
}

void Bullet::OnStartWhizBy() {
    if (!IsActiveAndEnabled()) return;
    whizByEmitter = whizBySound.PlayAt(Position());
    Sounds::Attach(whizByEmitter, GetObject());
}

}  // namespace qh
