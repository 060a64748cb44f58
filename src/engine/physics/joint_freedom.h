#pragma once

#include "engine/base/math/math.h"

namespace qh {

template <class T>
class Type;

enum class JointMotion { Locked, Limited, Free };

/// A damped spring towards a target. It stays stable however stiff it is.
struct JointDrive {
    static void Describe(Type<JointDrive>& type);
    bool operator==(const JointDrive&) const = default;

    float spring = 0.0f;         ///< Newtons a metre, or newton metres a radian.
    float damper = 0.0f;         ///< The same for each unit of speed.
    float maxForce = kInfinity;  ///< Newtons, or newton metres.
};

/// How a joint lets its body move, along and about the joint's axes: x is its `axis`, y its `secondaryAxis`.
/// All is measured from the pose that the body had when it was connected; angles are in degrees.
struct JointFreedom {
    bool operator==(const JointFreedom&) const = default;
    void SetLinearMotion(JointMotion motion) { xMotion = yMotion = zMotion = motion; }
    void SetAngularMotion(JointMotion motion) { angularXMotion = angularYMotion = angularZMotion = motion; }

    JointMotion xMotion = JointMotion::Free;
    JointMotion yMotion = JointMotion::Free;
    JointMotion zMotion = JointMotion::Free;
    JointMotion angularXMotion = JointMotion::Free;
    JointMotion angularYMotion = JointMotion::Free;
    JointMotion angularZMotion = JointMotion::Free;

    float linearLimit = 0.0f;  ///< Metres either way.
    float lowAngularXLimit = 0.0f;
    float highAngularXLimit = 0.0f;
    float angularYLimit = 0.0f;  ///< Either way.
    float angularZLimit = 0.0f;  ///< Either way.

    JointDrive linearDrive;  ///< Pulls the anchors together.
    JointDrive slerpDrive;   ///< Turns the body the short way to `targetRotation`.
    /// In the body's own axes: the drive aims at the rotation that the body was connected in, times this.
    Quat targetRotation = kIdentity;
};

}  // namespace qh
