/*
 * Joints tie an object to another body or to the world. SetConnectedBody records the object's
 * present pose as the rest pose, and TargetRotationFor measures later rotations from it. Enabling
 * a joint adds it to the physics world's joints and disabling removes it; a hinge states its
 * limits and drive as a JointFreedom.
 */
#include "engine/physics/joint.h"

#include "engine/physics/internal/world.h"

namespace qh {

void JointDrive::Describe(Type<JointDrive>& type) {
    QH_FIELDS(type, spring, damper, maxForce);
}

void Joint::Describe(Type<Joint>& type) {
    QH_FIELDS(type.Early(Priority::Engine), connectedBody, anchor, axis, secondaryAxis, connectedAnchor, breakForce,
              breakTorque, enableCollision, projection);
}

// Call it with both objects posed as they should rest. With a null body the rest pose stays in
// world space; otherwise it is re-expressed in the body's axes, so that it follows the body.
void Joint::SetConnectedBody(Ref<RigidBody> body) {
    connectedBody = body;
    heldByWorld = !body;
    restMatrix = GetObject().WorldMatrix();
    restRotation = Rotation();
    if (!body) return;

    const Object& base = body->GetObject();
    for (int i = 0; i < 3; ++i) restMatrix[i] = Vec4(base.InverseTransformVector(Vec3(restMatrix[i])), 0.0f);
    // The position takes w = 1 as a point, the axes above w = 0 as directions.
    restMatrix[3] = Vec4(base.InverseTransformPoint(Position()), 1.0f);
    restRotation = Inverse(base.Rotation()) * restRotation;
}

// If the connected body and this object turn together by 90 degrees, the result is still the
// identity.
Quat Joint::TargetRotationFor(Quat worldRotation) const {
    const Quat rest = connectedBody ? connectedBody->Rotation() * restRotation : restRotation;
    return Inverse(rest) * worldRotation;
}

void Joint::OnEnable() {
    physics::TheWorld().joints.Add(*this);
}

void Joint::OnDisable() {
    physics::TheWorld().joints.Remove(*this);
}

void HingeJoint::Describe(Type<HingeJoint>& type) {
    QH_FIELDS(type.Base<Joint>(), useLimits, minAngle, maxAngle, targetAngle, drive);
}

JointFreedom HingeJoint::Freedom() const {
    JointFreedom freedom{.lowAngularXLimit = minAngle,
                         .highAngularXLimit = maxAngle,
                         .slerpDrive = drive,
                         .targetRotation = AngleAxis(targetAngle, axis)};
    freedom.SetLinearMotion(JointMotion::Locked);
    freedom.SetAngularMotion(JointMotion::Locked);
    // Assigned after SetAngularMotion, so that the hinge's own axis is not left locked.
    freedom.angularXMotion = useLimits ? JointMotion::Limited : JointMotion::Free;
    return freedom;
}

void SixAxisJoint::Describe(Type<SixAxisJoint>& type) {
    QH_FIELDS(type.Base<Joint>(), xMotion, yMotion, zMotion, angularXMotion, angularYMotion, angularZMotion,
              linearLimit, lowAngularXLimit, highAngularXLimit, angularYLimit, angularZLimit, linearDrive, slerpDrive,
              targetRotation)
        .Setter("linearMotion",
                [](SixAxisJoint& joint, const Reader& value) { joint.SetLinearMotion(value.As<JointMotion>()); })
        .Setter("angularMotion",
                [](SixAxisJoint& joint, const Reader& value) { joint.SetAngularMotion(value.As<JointMotion>()); });
}

}  // namespace qh
