#pragma once

#include "game/weapons/damage/damageable.h"

namespace qh {

class Muscle;
class RagdollController;
class RigidBody;
struct Collision;

/// A bone of a sandbox skeleton's ragdoll: bullets and the players' hands splinter it and break it off.
class SkeletonBone : public Damageable {
public:
    static void Describe(Type<SkeletonBone>& type);

    /// Its muscle in the skeleton's ragdoll, on the same object.
    Ref<Muscle> muscle() const;
    Ref<RagdollController> ragdollController() const { return controller; }
    Ref<RigidBody> r() const { return body; }
    bool IsRemoved() const { return removed; }

    /// A player's physical hand bone struck it with this impulse, in newton seconds.
    void ProcessCollision(const Collision& collision, float impulse, float damageMlp, bool isStay);
    /// A shot: it pushes the muscle, and breaks it off when the bone's health is gone.
    bool OnDamaged(DamageParams& dmg) override;

private:
    void OnStart() override;
    void OnDestroy() override;
    void OnPhysicsStep() override;
    void OnMuscleRemoved(Muscle& removedMuscle);
    void Splinter(Vec3 at, Vec3 facing, int count) const;

    Ref<RagdollController> controller;
    Ref<RigidBody> body;
    bool removed = false;
    bool destroy = false;  ///< break off on the next physics step
    Vec3 destroyDir = kZero;
    Vec3 destroyAt = kZero;
    bool destroyAll = false;  ///< the whole skeleton
};

}  // namespace qh
