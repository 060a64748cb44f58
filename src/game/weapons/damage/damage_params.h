#pragma once

#include "engine/base/ref.h"
#include "game/core/binary_stream.h"
#include "game/core/types/surface_type.h"
#include "game/core/types/weapon_type.h"
#include "game/weapons/damage/damage_type.h"

namespace qh {

class Collider;
class Damageable;
class IDamageable;
class RigidBody;
struct RaycastHit;

/// One hit. Its source owns it and lends it to each receiver, which may change it; whoever keeps it, copies it.
/// What it refers to may be gone a physics step later.
struct DamageParams : BinarySerializable {
    DamageParams() = default;
    /// A shot from `launchPoint` towards `hitPoint`.
    DamageParams(Ref<Damageable> cause, WeaponType weapon, float damage, Vec3 launchPoint, Vec3 hitPoint);

    /// Starts the record afresh.
    void Init(Ref<Damageable> cause, WeaponType weapon, float damage, Vec3 launchPoint, Vec3 hitPoint,
              Vec3 bulletVector);

    /// Takes over what a cast found, as a direct hit on the nearest receiver at or above the collider.
    void SetHit(const RaycastHit& hit);

    /// 50 bytes, without the weapon and most of the hit's details. Reading refuses numbers that are not finite.
    void BinarySerialize(BinaryStream& stream) override;

    Ref<Damageable> cause;
    WeaponType weapon = WeaponType::Undefined;
    Ref<IDamageable> target;
    int targetViewId = -1;
    float damage = 0.0f;
    EDamageType type = EDamageType::None;
    float power = 0.0f;  ///< what a boss's hit reactions compare
    Vec3 launchPoint = kZero;
    Vec3 bulletVector = kForward;  ///< the unit direction of travel, or from a blast to its victim
    Vec3 hitPoint = kZero;         ///< the aim point, until something is hit
    Vec3 hitNormal = kZero;
    Vec2 hitUV{0.0f};
    Ref<Collider> hitCollider;
    Ref<RigidBody> rigidBody;
    SurfaceType surfType = SurfaceType::NoHit;
    float explosionRadius = 0.0f;  ///< metres; above 0 for splash damage
    float explosionForce = 0.0f;   ///< for each point of damage
    bool headShot = false;
    float damageUnmodified = 0.0f;
    bool ownerOnly = false;
};

}  // namespace qh
