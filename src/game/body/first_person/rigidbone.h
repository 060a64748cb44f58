#pragma once

#include <vector>

#include "engine/animation/ragdoll/muscle.h"
#include "engine/scene/component.h"

namespace qh {

class RigidBody;
class SixAxisJoint;
class SkeletonBone;

/// A physical bone that follows its target through a spring. Impacts weaken it for a moment, and hurt the
/// skeletons that it strikes.
class Rigidbone : public Component {
public:
    static constexpr float defaultMass = 40.0f;  ///< kilograms

    /// Scales the resistance to hits on one kind of skeleton part.
    struct GroupResistanceMultiplier {
        static void Describe(Type<GroupResistanceMultiplier>& type);

        MuscleGroup group = MuscleGroup::Hips;
        float multiplier = 1.0f;
    };

    static void Describe(Type<Rigidbone>& type);

    /// Puts the bone on its target at once.
    void OnRecenter();

    Ref<Object> target;
    float w = 1.0f;  ///< strength, 0.05 to 1: lowered by impacts, regained over time
    float massMlp = 1.0f;
    float regainWSpeedMlp = 1.0f;
    float dragMlp = 0.0f;
    float springMlp = 1.0f;
    float damper = 0.0f;
    float collisionDamperMlp = 1.0f;
    float resistanceMlp = 1.0f;
    float impulseMlp = 1.0f;
    float damageMlp = 1.0f;
    float velocitySpringWeight = 0.0f;
    float velocitySpringMlp = 0.2f;
    float velocitySpringMin = 0.1f;
    float velocitySpringMax = 2.0f;
    std::vector<GroupResistanceMultiplier> groupResistanceMultipliers;

    Ref<RigidBody> r;
    Ref<SixAxisJoint> j;
    Ref<SkeletonBone> z;  ///< the skeleton bone hit last

    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;

private:
    void OnStart() override;
    void OnPhysicsStep() override;

    void ProcessCollision(const Collision& collision, bool isStay);
};

}  // namespace qh
