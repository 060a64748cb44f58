/*
 * Holds an item by physics and draws its mesh separately. AttachTo works out the pose the item
 * should have in the hand, then puts it back where it was grabbed. The next physics step makes the
 * joint, and later steps pull the body towards the hand with a strength scaled by `w`. Contacts
 * lower `w` and send the mesh back to the body, and the late frame blends the mesh between body
 * and hand. ReleaseHold ends all this for both a drop and a launch.
 */
#include "game/weapons/throwables/collidable.h"

#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "game/hands/hand.h"

namespace qh {
namespace {

constexpr float kMeshReturnSpeed = 0.5f;     ///< metres a second
constexpr float kMeshReturnTurnSpeed = 100;  ///< degrees a second

}  // namespace

void Collidable::Describe(Type<Collidable>& type) {
    QH_FIELDS(type.Base<Throwable>(), meshRoot, regainWSpeedMlp, dragMlp, springMlp, damper, collisionDamperMlp,
              resistanceMlp, impulseMlp, velocitySpringWeight, velocitySpringMlp, velocitySpringMin, velocitySpringMax,
              mapping, leftHandPositionOffset, rightHandPositionOffset, maxPositionOffset);
}

void Collidable::OnCreate() {
    Throwable::OnCreate();
    if (!meshRoot) meshRoot = GetObject().Find("meshRoot");
    // Combining by minimum caps the friction at 0.2 even against a rough surface, so a held item
    // slides along it.
    lowFrictionMaterial = {.dynamicFriction = 0.2f,
                           .staticFriction = 0.2f,
                           .bounciness = 0.0f,
                           .frictionCombine = PhysicsMaterial::Combine::Minimum,
                           .bounceCombine = PhysicsMaterial::Combine::Minimum};
}

void Collidable::SetMaterial(const PhysicsMaterial& material) {
    for (const Ref<Collider>& collider : colliders) {
        if (collider) collider->material = material;
    }
}

Vec3 Collidable::TargetPosition() const {
    return target->TransformPoint(relativePosition);
}

Quat Collidable::TargetRotation() const {
    return target->Rotation() * relativeRotation;
}

void Collidable::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    startGrab = true;
    grabFixed = false;
    // Read before the base attaches the item, as that may move it; the pose is restored below.
    grabPos = Position();
    grabRot = Rotation();
    Throwable::AttachTo(owner, attachPoint);
    // The base may not have taken the item, and the hold is set up just for an attachment that
    // went through.
    if (!attachPoint || currentAttachPoint != attachPoint) return;

    Object& item = GetObject();
    const Ref<Object> grip = handle ? handle : Ref<Object>(item);
    // Turns the item so that the grip's rotation equals the attach point's. This comes before the
    // move, because turning the item also shifts the grip's position.
    item.SetRotation(attachPoint->Rotation() * Inverse(grip->Rotation()) * item.Rotation());
    item.SetPosition(item.Position() + attachPoint->Position() - grip->Position());
    if (attachPoint->pointType == AttachPointType::FirstPersonRightHand) {
        item.SetPosition(item.Position() + grip->Rotation() * rightHandPositionOffset);
    } else if (attachPoint->pointType == AttachPointType::FirstPersonLeftHand) {
        item.SetPosition(item.Position() + grip->Rotation() * leftHandPositionOffset);
    }
    if (meshRoot) {
        meshRoot->SetLocalPose(kZero, kIdentity);
        // The hand is locked to the mesh and not to the body, so that the two stay together when
        // the body is pushed aside.
        if (currentHand) currentHand->LockPoseableHand(*meshRoot, handle, PoseLocks{}, {}, netView);
    }

    target = attachPoint->GetObject();
    // Kept in the target's space, so that TargetPosition and TargetRotation follow the hand as it
    // moves.
    relativePosition = target->InverseTransformPoint(item.Position());
    relativeRotation = Inverse(target->Rotation()) * item.Rotation();

    item.SetParent(nullptr);
    item.SetPose(grabPos, grabRot);
    weight = 1.0f;
    w = 0.0f;
    SetMaterial(lowFrictionMaterial);
    EnableColliders(true);
}

void Collidable::DetachFrom(Ref<AttachPoint> attachPoint) {
    if (currentHand) currentHand->UnlockPoseableHand();
    Throwable::DetachFrom(attachPoint);
    ReleaseHold();
}

void Collidable::Launch(Ref<AttachPoint> attachPoint, float firingAngle, float gravity, Vec3 targetPos,
                        bool enablePhysicsAfterThrow) {
    if (currentHand) currentHand->UnlockPoseableHand();
    Throwable::Launch(attachPoint, firingAngle, gravity, targetPos, enablePhysicsAfterThrow);
    ReleaseHold();
}

// Runs after the base has let go. Clearing `target` stops the pull, and clearing `meshZeroed` lets
// the late frame ease the mesh back onto the body.
void Collidable::ReleaseHold() {
    if (joint) qh::Destroy(Ref<Component>(joint));
    joint = nullptr;
    weight = 0.0f;
    target = nullptr;
    meshZeroed = false;
    SetMaterial(normalMaterial);
}

// May run on several steps before a late frame ends the grab, so it takes up an existing joint
// first. All motions are free: the drive turns the item, and the force in OnPhysicsStep moves it.
void Collidable::ConnectJoint() {
    joint = GetComponent<SixAxisJoint>();
    if (!joint) joint = GetObject().AddComponent<SixAxisJoint>();
    joint->SetLinearMotion(JointMotion::Free);
    joint->SetAngularMotion(JointMotion::Free);
    // With no body at the hand, it holds to the world where the hand was.
    joint->SetConnectedBody(target->GetComponentInParent<RigidBody>());
}

void Collidable::OnPhysicsStep() {
    Grabbable::OnLateFrame();
    if (!rb) return;
    if (startGrab && target) {
        // The joint is made while the item sits exactly in its hand pose. The late frame then puts
        // it back at the grab pose, and the pull brings it in from there.
        GetObject().SetPose(TargetPosition(), TargetRotation());
        ConnectJoint();
        grabFixed = true;
    }
    if (target) rb->SetKinematic(false);
    if (rb->IsKinematic()) return;

    // With a multiplier of 1, `w` climbs from 0 to 1 in 0.2 seconds, whatever the length of a
    // step.
    w = std::min(1.0f, w + Time::kPhysicsStep * 5.0f * regainWSpeedMlp);
    if (w >= 1.0f) mappingWeightTarget = 1.0f;
    rb->drag = rb->angularDrag = (1.0f - w) * (dragMlp + 1.0f);
    if (!target) return;

    if (weight > 0.0f) {
        // Dividing by the step gives the speed that would close the gap in one step, and taking
        // off the present velocity leaves the change needed. The clamp limits that speed: with
        // 0.07 metres and a step of 0.02 seconds it would be 3.5 metres a second.
        const Vec3 offset = ClampMagnitude(TargetPosition() - rb->Position(), maxPositionOffset);
        rb->AddForce((offset / Time::kPhysicsStep - rb->Velocity()) * w * springMlp * weight,
                     ForceMode::VelocityChange);
    }
    if (!joint) return;
    const float speedFactor = Clamp(Length(rb->Velocity()) * velocitySpringMlp, velocitySpringMin, velocitySpringMax);
    // At `w` 0 the spring and its force limit are both 0 and the damping is highest, so a struck
    // item turns loosely; at 1 the spring is whole and the extra damping gone. With
    // velocitySpringWeight at 0, speed has no effect.
    joint->slerpDrive = {.spring = springMlp * 100.0f * weight * w * Lerp(1.0f, speedFactor, velocitySpringWeight),
                         .damper = damper + collisionDamperMlp * 100.0f * (1.0f - w),
                         .maxForce = w * 100.0f * weight};
    // The joint holds to the hand's body where there is one, so the hand pose is measured from that body.
    joint->targetRotation = joint->TargetRotationFor(TargetRotation());
}

void Collidable::OnLateFrame() {
    Grabbable::OnLateFrame();
    if (!meshRoot) return;
    if (!target) {
        if (meshZeroed) return;
        const float dt = Time::Delta();
        // Eases the mesh back after a release instead of letting it jump: a gap of 0.07 metres
        // closes in 0.14 seconds.
        meshRoot->SetLocalPose(MoveTowards(meshRoot->LocalPosition(), kZero, kMeshReturnSpeed * dt),
                               RotateTowards(meshRoot->LocalRotation(), kIdentity, kMeshReturnTurnSpeed * dt));
        meshZeroed = meshRoot->LocalPosition() == kZero && meshRoot->LocalRotation() == kIdentity;
        return;
    }
    if (startGrab) {
        GetObject().SetPose(grabPos, grabRot);
        meshRoot->SetLocalPose(kZero, kIdentity);
        if (grabFixed) {
            mappingWeight = mappingWeightTarget = 0.0f;
            startGrab = grabFixed = false;
        }
        return;
    }
    if (!mapping) return;
    // The mesh leaves the hand pose within about 0.03 seconds of a contact but takes 0.2 to
    // return.
    const float rate = mappingWeightTarget > 0.0f ? 5.0f : 30.0f;
    mappingWeight = MoveTowards(mappingWeight, mappingWeightTarget, rate * Time::Delta());
    if (mappingWeight <= 0.0f) return;
    meshRoot->SetPose(Lerp(Position(), TargetPosition(), mappingWeight),
                      Slerp(Rotation(), TargetRotation(), mappingWeight));
}

// Any contact sends the mesh back to the body, but one without a body, such as a fixed wall,
// leaves `w` and so the pull as they were.
void Collidable::ProcessCollision(const Collision& collision) {
    mappingWeightTarget = 0.0f;
    if (collision.Contacts().empty() || !collision.body) return;
    // The loss shrinks with `w`: with multipliers of 1, an impulse of 0.4 takes it from 1 to 0.6,
    // and a second one to 0.36.
    w = std::max(0.0f, w - Length(collision.impulse) * impulseMlp * resistanceMlp * Clamp01(w));
}

}  // namespace qh
