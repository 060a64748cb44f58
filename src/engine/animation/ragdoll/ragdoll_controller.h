#pragma once

#include <vector>

#include "engine/animation/ragdoll/muscle.h"

namespace qh {

enum class RagdollLife { Alive, Dead };

/// Makes the jointed bodies below it follow a second, animated skeleton. Pins pull each body to its place in the
/// world; muscles only turn the joints, so without pins the figure holds its pose but falls over.
class RagdollController : public Component {
public:
    static void Describe(Type<RagdollController>& type);

    /// Parents first.
    const std::vector<Ref<Muscle>>& Muscles() const { return muscles; }
    /// Breaks off this muscle and each one below it. They leave the rig and fall apart as loose bodies.
    void RemoveMuscle(Ref<Muscle> muscle);
    /// Takes from the grip of a muscle, and half as much with each joint further away.
    void Loosen(const Muscle& muscle, float amount);
    /// Puts every muscle at rest on its target.
    void SnapToTargets();

    Ref<Object> targetRoot;                 ///< The animated skeleton. It must not carry this object.
    RagdollLife life = RagdollLife::Alive;  ///< A dead one is limp.
    float pinWeight = 1.0f;
    float balance = 1.0f;  ///< Scales the pins too; this one is RagdollBehaviour's to write.
    float muscleWeight = 1.0f;
    float muscleSpring = 100.0f;        ///< Newton metres a radian.
    float regainSpeed = 1.0f;           ///< Grip that comes back in a second.
    float collisionResistance = 30.0f;  ///< The impulse, in newton seconds, that frees a muscle wholly.
    /// Raised for each muscle that is broken off, while it still has its joint.
    Event<Muscle&> OnMuscleRemoved;

private:
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override;

    static int JointsBetween(const Muscle& a, const Muscle& b);

    std::vector<Ref<Muscle>> muscles;
};

void InstallRagdolls();

}  // namespace qh
