/*
 * Fills in a hit record in steps and carries it across the network. A constructor or Init sets up
 * the shot with its aim point, and SetHit later replaces that with what a cast struck.
 * BinarySerialize runs the same calls for reading and writing, so their order is the wire format
 * and both ends must agree on it.
 */
#include "game/weapons/damage/damage_params.h"

#include "engine/physics/collider.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigid_body.h"
#include "game/weapons/damage/damageable.h"

namespace qh {
namespace {

int ViewIdOf(Ref<Damageable> damageable) {
    return damageable ? damageable->ViewID() : 0;
}

template <class T>
Ref<T> ComponentOfView(int viewId) {
    const Ref<NetView> view = NetView::Find(viewId);
    return view ? view->GetComponent<T>() : nullptr;
}

/// A boss kills itself with an amount that its modifiers may scale to infinity, and that hit must still arrive.
void SerializeAmount(BinaryStream& stream, float& amount) {
    float finite = Clamp(amount, -kMaxFloat, kMaxFloat);
    // Writing sends the clamped copy, so infinity goes out as kMaxFloat while the record keeps its
    // own value; reading fills amount itself.
    stream.Serialize(stream.IsReading() ? amount : finite);
}

}  // namespace

DamageParams::DamageParams(Ref<Damageable> cause, WeaponType weapon, float damage, Vec3 launchPoint, Vec3 hitPoint)
    : cause(cause),
      weapon(weapon),
      damage(damage),
      launchPoint(launchPoint),
      bulletVector(Normalized(hitPoint - launchPoint)),
      hitPoint(hitPoint),
      hitNormal(-bulletVector),
      damageUnmodified(damage) {}

void DamageParams::Init(Ref<Damageable> newCause, WeaponType newWeapon, float amount, Vec3 from, Vec3 to,
                        Vec3 direction) {
    *this = DamageParams(newCause, newWeapon, amount, from, to);
    bulletVector = direction;
    // Set again along with the direction, so that the two stay opposite.
    hitNormal = -direction;
}

void DamageParams::SetHit(const RaycastHit& hit) {
    hitPoint = hit.point;
    hitNormal = hit.normal;
    hitUV = hit.uv;
    hitCollider = hit.collider;
    rigidBody = hit.collider->AttachedBody();
    surfType = SurfaceOf(hit.collider->GetObject().GetLayer());
    target = hit.collider->GetComponentInParent<IDamageable>();
    // Clears what an earlier Splash left, since a radius above 0 marks splash damage.
    explosionRadius = 0.0f;
    explosionForce = 0.0f;
}

void DamageParams::BinarySerialize(BinaryStream& stream) {
    int causeId = ViewIdOf(cause);
    // A target that is not a Damageable goes out as 0, the same as none.
    int targetId = ViewIdOf(target.As<Damageable>());
    int typeBits = static_cast<int>(type);
    stream.Serialize(causeId);
    stream.Serialize(targetId);
    SerializeAmount(stream, damage);
    SerializeAmount(stream, damageUnmodified);
    stream.Serialize(typeBits);
    stream.Serialize(power);
    stream.Serialize(ownerOnly);
    stream.Serialize(bulletVector);
    stream.Serialize(hitPoint);
    stream.Serialize(headShot);
    if (stream.IsWriting()) return;

    // The first Vec3 only groups three floats into one check.
    if (!IsFinite(Vec3(damage, damageUnmodified, power)) || !IsFinite(bulletVector) || !IsFinite(hitPoint)) {
        stream.Fail();
    }
    cause = ComponentOfView<Damageable>(causeId);
    target = ComponentOfView<IDamageable>(targetId);
    type = static_cast<EDamageType>(typeBits);
}

}  // namespace qh
