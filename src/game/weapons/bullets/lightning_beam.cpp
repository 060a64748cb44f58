/*
 * Keeps up a continuous beam: every active frame sweeps, writes the result into the stored record
 * and redraws the line, while damage follows on a slower timer. These steps share the record, so
 * Sweep has to run before the line and the tick read it. Deactivating stops the work but keeps the
 * last record.
 */
#include "game/weapons/bullets/lightning_beam.h"

#include "engine/physics/collider.h"
#include "engine/render/effects/ribbon_renderer.h"
#include "game/weapons/damage/damageable.h"

namespace qh {
namespace {

/// A target that comes towards the beam this fast, in metres a second, is met a step before it arrives.
constexpr float kTargetClosingSpeed = 5.5f;
constexpr size_t kFewestResults = 2;
constexpr size_t kMostResults = 8;

}  // namespace

void LightningBeam::Describe(Type<LightningBeam>& type) {
    QH_FIELDS(type, maxRange, impactLayers, maxResultsPerCollisionCheck, damageRate, beamWidth);
}

void LightningBeam::OnCreate() {
    lineRenderer = GetComponent<LineRenderer>();
    if (lineRenderer) lineRenderer->SetEnabled(false);
    // The default of 1 becomes 2, a negative value also 2, and 20 becomes 8.
    hitBuffer.resize(std::clamp(size_t(std::max(maxResultsPerCollisionCheck, 0)), kFewestResults, kMostResults));
}

void LightningBeam::Activate(const DamageParams& shot) {
    damageParams = shot;
    SetState(EState::Active);
}

void LightningBeam::Deactivate() {
    SetState(EState::Inactive);
}

void LightningBeam::SetState(EState newState) {
    if (state == newState) return;
    state = newState;
    if (lineRenderer) lineRenderer->SetEnabled(state == EState::Active);
}

void LightningBeam::OnFrame() {
    if (state != EState::Active || !damageParams) return;
    Sweep();
    if (lineRenderer) lineRenderer->points = {Position(), damageParams->hitPoint};
    // The timer is not reset by a miss or a new activation, so switching the beam off and on
    // cannot make it tick faster; a target that enters it may wait up to damageRate.
    if (Time::Now() < damageTimer) return;
    damageTimer = Time::Now() + damageRate;
    DamageTick();
}

void LightningBeam::Sweep() {
    DamageParams& record = *damageParams;
    const Vec3 forward = Forward();
    const std::span<RaycastHit> hits =
        Physics::SphereCast(Ray(Position(), forward), beamWidth, hitBuffer,
                            maxRange + Time::kPhysicsStep * kTargetClosingSpeed, impactLayers);
    const RaycastHit* nearest = hits.empty() ? nullptr : &hits.front();
    // The sweep is longer than maxRange by one step's closing distance, and in that stretch only
    // something damageable counts.
    if (nearest && nearest->distance > maxRange && !nearest->collider->GetComponentInParent<IDamageable>()) {
        nearest = nullptr;
    }
    record.launchPoint = Position();
    record.bulletVector = forward;
    if (!nearest) {
        // Old hit data would let DamageTick strike a target that the beam has left.
        record.target = nullptr;
        record.hitCollider = nullptr;
        record.rigidBody = nullptr;
        record.hitPoint = Position() + forward * maxRange;
        return;
    }
    record.SetHit(*nearest);
}

void LightningBeam::DamageTick() {
    if (!damageParams->target || !damageParams->hitCollider) return;
    // Each tick is a hit of its own: a headshot doubles that tick alone.
    DamageParams hit = *damageParams;
    hit.headShot = false;
    Hits::StrikeCollider(hit);
    Hits::Deliver(hit);
    if (hit.surfType == SurfaceType::NoHit || !hit.hitCollider) return;
    const bool isSolid = !hit.hitCollider->IsTrigger();
    Hits::ShowImpact(hit, hit.bulletVector, isSolid && (!hit.target || hit.target->AllowDecals()));
}

}  // namespace qh
