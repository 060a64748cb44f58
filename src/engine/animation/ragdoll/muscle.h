#pragma once

#include "engine/scene/component.h"

namespace qh {

class SixAxisJoint;
class RagdollController;
class RigidBody;

enum class MuscleGroup { Hips, Spine, Head, Arm, Hand, Leg, Foot, Tail, Prop };

/// One body of a ragdoll, which strains to match a bone of the animated skeleton.
class Muscle : public Component {
public:
    static void Describe(Type<Muscle>& type);

    /// Null once the muscle has been removed.
    Ref<RagdollController> Controller() const { return controller; }
    Ref<RigidBody> Body() const { return body; }
    /// Null for the first muscle.
    Ref<SixAxisJoint> GetJoint() const { return joint; }
    /// From 1 down to 0: how much of its pin the hits have left it.
    float Grip() const { return grip; }

    /// Pushes for one physics step, and loosens the pins here and nearby. An `unpin` of 10 frees this one wholly.
    void Hit(float unpin, Vec3 force, Vec3 point);

    MuscleGroup group = MuscleGroup::Prop;  ///< A humanoid's bones find their own.
    Ref<Object> target;                     ///< By default the animated bone of the same name.

private:
    friend class RagdollController;

    void OnCollisionEnter(const Collision& collision) override;

    void Pin(float weight);
    void Flex(float spring);

    Ref<RagdollController> controller;
    Ref<RigidBody> body;
    Ref<SixAxisJoint> joint;
    Ref<Muscle> parent;
    Quat restRotation = kIdentity;  // relative to the parent muscle
    float grip = 1.0f;
};

}  // namespace qh
