#pragma once

#include "engine/base/math/curve.h"
#include "engine/scene/object.h"

namespace qh {

/// The bones of one arm of a humanoid.
struct ArmBones {
    Ref<Object> shoulder;  ///< May be null.
    Ref<Object> upper;
    Ref<Object> lower;
    Ref<Object> hand;
};

/// How an arm reaches for its target, with the elbow where a person would hold it.
struct Arm {
    static void Describe(Type<Arm>& type);

    void Pose(const ArmBones& bones) const;

    Ref<Object> target;  ///< The pose of the hand bone. Without one the arm stays as animated.
    float positionWeight = 1.0f;
    float rotationWeight = 1.0f;
    float shoulderRotationWeight = 1.0f;
    Ref<Object> bendGoal;  ///< What the elbow points at.
    Vec3 bendDirection;    ///< In world space; stands in for a missing `bendGoal`.
    float bendGoalWeight = 0.0f;
    float swivelOffset = 0.0f;  ///< Degrees. Positive lifts a left elbow, negative a right one.
    float armLengthMultiplier = 1.0f;
    Curve stretchCurve;            ///< From the target's distance to the length added, both in arm lengths.
    Vec3 wristToPalmAxis = kLeft;  ///< In the hand's space. Given for a left hand, both serve a right one too.
    Vec3 palmToThumbAxis = kForward;
    Vec3 offset;  ///< World metres added to the target.
};

}  // namespace qh
