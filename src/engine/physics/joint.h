#pragma once

#include "engine/physics/joint_freedom.h"
#include "engine/physics/rigid_body.h"

namespace qh {

namespace physics {
class Joints;
}

/// Ties the body on its object to another body, or to the world. Every field may be changed at any time.
/// A joint that breaks calls the described method "OnJointBreak" on its object's components, and is destroyed.
class Joint : public Component {
public:
    static void Describe(Type<Joint>& type);

    Ref<RigidBody> ConnectedBody() const { return connectedBody; }
    /// Null is the world. The present pose becomes the one that limits and drives are measured from.
    void SetConnectedBody(Ref<RigidBody> body);
    /// The target rotation of a drive that turns the body to this rotation in the world, measured from where the
    /// connected body (or the world) is now.
    Quat TargetRotationFor(Quat worldRotation) const;

    Vec3 anchor = kZero;  ///< In the object's space.
    Vec3 axis = kRight;
    Vec3 secondaryAxis = kUp;
    /// In the connected body's space. Without one, it is where the anchor lay when the joint was connected.
    std::optional<Vec3> connectedAnchor;
    float breakForce = kInfinity;   ///< Newtons.
    float breakTorque = kInfinity;  ///< Newton metres.
    bool enableCollision = false;   ///< Lets the two bodies hit each other.
    bool projection = false;        ///< Puts a body with locked anchors straight back when it is torn away.

protected:
    virtual JointFreedom Freedom() const = 0;

private:
    friend class physics::Joints;

    void OnCreate() override { SetConnectedBody(connectedBody); }
    void OnEnable() override;
    void OnDisable() override;

    Ref<RigidBody> connectedBody;
    bool heldByWorld = true;
    Mat4 restMatrix{1.0f};  ///< From the object's space into the connected body's.
    Quat restRotation = kIdentity;
};

/// Turns about its axis only.
class HingeJoint : public Joint {
public:
    static void Describe(Type<HingeJoint>& type);

    bool useLimits = false;
    float minAngle = 0.0f;  ///< Degrees, like the two below.
    float maxAngle = 0.0f;
    float targetAngle = 0.0f;
    JointDrive drive;

private:
    JointFreedom Freedom() const override;
};

/// Locks, limits, frees or drives each of its six axes. All start free.
class SixAxisJoint : public Joint, public JointFreedom {
public:
    static void Describe(Type<SixAxisJoint>& type);

private:
    JointFreedom Freedom() const override { return *this; }
};

}  // namespace qh
