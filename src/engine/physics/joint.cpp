#include "engine/physics/joint.h"

#include "engine/physics/internal/world.h"

namespace qh {

void JointDrive::Describe(Type<JointDrive>& type) {
    type.Field("spring", &JointDrive::spring)
        .Field("damper", &JointDrive::damper)
        .Field("maxForce", &JointDrive::maxForce);
}

void Joint::Describe(Type<Joint>& type) {
    type.Early(Priority::Engine)
        .Field("connectedBody", &Joint::connectedBody)
        .Field("anchor", &Joint::anchor)
        .Field("axis", &Joint::axis)
        .Field("secondaryAxis", &Joint::secondaryAxis)
        .Field("connectedAnchor", &Joint::connectedAnchor)
        .Field("breakForce", &Joint::breakForce)
        .Field("breakTorque", &Joint::breakTorque)
        .Field("enableCollision", &Joint::enableCollision)
        .Field("projection", &Joint::projection);
}

void Joint::SetConnectedBody(Ref<RigidBody> body) {
    connectedBody = body;
    heldByWorld = !body;
    restMatrix = GetObject().WorldMatrix();
    restRotation = Rotation();
    if (!body) return;

    const Object& base = body->GetObject();
    for (int i = 0; i < 3; ++i) restMatrix[i] = Vec4(base.InverseTransformVector(Vec3(restMatrix[i])), 0.0f);
    restMatrix[3] = Vec4(base.InverseTransformPoint(Position()), 1.0f);
    restRotation = Inverse(base.Rotation()) * restRotation;
}

void Joint::OnEnable() {
    physics::TheWorld().joints.Add(*this);
}

void Joint::OnDisable() {
    physics::TheWorld().joints.Remove(*this);
}

void HingeJoint::Describe(Type<HingeJoint>& type) {
    type.Base<Joint>()
        .Field("useLimits", &HingeJoint::useLimits)
        .Field("minAngle", &HingeJoint::minAngle)
        .Field("maxAngle", &HingeJoint::maxAngle)
        .Field("targetAngle", &HingeJoint::targetAngle)
        .Field("drive", &HingeJoint::drive);
}

JointFreedom HingeJoint::Freedom() const {
    JointFreedom freedom{.lowAngularXLimit = minAngle,
                         .highAngularXLimit = maxAngle,
                         .slerpDrive = drive,
                         .targetRotation = AngleAxis(targetAngle, axis)};
    freedom.SetLinearMotion(JointMotion::Locked);
    freedom.SetAngularMotion(JointMotion::Locked);
    freedom.angularXMotion = useLimits ? JointMotion::Limited : JointMotion::Free;
    return freedom;
}

void SixAxisJoint::Describe(Type<SixAxisJoint>& type) {
    type.Base<Joint>()
        .Setter("linearMotion",
                [](SixAxisJoint& joint, const Reader& value) { joint.SetLinearMotion(value.As<JointMotion>()); })
        .Setter("angularMotion",
                [](SixAxisJoint& joint, const Reader& value) { joint.SetAngularMotion(value.As<JointMotion>()); })
        .Field("xMotion", &SixAxisJoint::xMotion)
        .Field("yMotion", &SixAxisJoint::yMotion)
        .Field("zMotion", &SixAxisJoint::zMotion)
        .Field("angularXMotion", &SixAxisJoint::angularXMotion)
        .Field("angularYMotion", &SixAxisJoint::angularYMotion)
        .Field("angularZMotion", &SixAxisJoint::angularZMotion)
        .Field("linearLimit", &SixAxisJoint::linearLimit)
        .Field("lowAngularXLimit", &SixAxisJoint::lowAngularXLimit)
        .Field("highAngularXLimit", &SixAxisJoint::highAngularXLimit)
        .Field("angularYLimit", &SixAxisJoint::angularYLimit)
        .Field("angularZLimit", &SixAxisJoint::angularZLimit)
        .Field("linearDrive", &SixAxisJoint::linearDrive)
        .Field("slerpDrive", &SixAxisJoint::slerpDrive)
        .Field("targetRotation", &SixAxisJoint::targetRotation);
}

}  // namespace qh
