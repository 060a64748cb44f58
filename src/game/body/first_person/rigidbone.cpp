/*
 * Pulls a physics body after a target, and lets blows weaken the pull. Each step raises `w`
 * towards 1 and scales the force by it, while drag and joint damping grow as it falls. A collision
 * with another body lowers `w`, and passes the blow on when it struck a skeleton bone. Steps need
 * `target` and the rigid body in place.
 */
#include "game/body/first_person/rigidbone.h"

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "game/ai/skeletons/skeleton_bone.h"
#include "game/ai/skeletons/skeleton_manager.h"

namespace qh {
namespace {

constexpr float kRegainRate = 3.0f;   ///< strength a second, times `regainWSpeedMlp`
constexpr float kSpring = 100000.0f;  ///< of the joint's turning drive
constexpr float kCollisionDamper = 5000.0f;
constexpr float kMinStrength = 0.05f;

}  // namespace

void Rigidbone::GroupResistanceMultiplier::Describe(Type<GroupResistanceMultiplier>& type) {
    QH_FIELDS(type, group, multiplier);
}

void Rigidbone::Describe(Type<Rigidbone>& type) {
    QH_FIELDS(type, target, w, massMlp, regainWSpeedMlp, dragMlp, springMlp, damper, collisionDamperMlp, resistanceMlp,
              impulseMlp, damageMlp, velocitySpringWeight, velocitySpringMlp, velocitySpringMin, velocitySpringMax,
              groupResistanceMultipliers);
}

void Rigidbone::OnStart() {
    r = GetComponent<RigidBody>();
    j = GetComponent<SixAxisJoint>();
    if (!j) return;
    j->SetLinearMotion(JointMotion::Free);
    j->SetAngularMotion(JointMotion::Free);
}

void Rigidbone::OnRecenter() {
    // Jumps there, because a step would turn a large gap into a huge velocity.
    GetObject().SetPosition(target->Position());
}

void Rigidbone::OnPhysicsStep() {
    const float secs = Time::Delta();
    if (r->IsKinematic()) {
        // Forces do not move a kinematic body, so it is placed by hand.
        GetObject().SetPose(target->Position(), kIdentity);
        return;
    }
    if (secs <= 0.0f) return;
    // At a multiplier of 1, recovery from 0.05 to 1 takes about 0.32 seconds.
    w = std::min(w + kRegainRate * secs * regainWSpeedMlp, 1.0f);
    r->SetMass(massMlp * defaultMass);
    r->drag = r->angularDrag = (1.0f - w) * (dragMlp + 1.0f);

    const Vec3 velocity = r->Velocity();
    // Adds the velocity that would close the gap in one step, less what the body has. From rest,
    // 0.1 metres in 0.02 seconds asks for 5; at a `w` of 0.5 and `springMlp` of 1 it adds 2.5.
    r->AddForce(((target->Position() - Position()) / secs - velocity) * w * springMlp, ForceMode::VelocityChange);

    if (!j) return;
    const float bySpeed = Clamp(Length(velocity) * velocitySpringMlp, velocitySpringMin, velocitySpringMax);
    j->slerpDrive.spring = springMlp * kSpring * Lerp(1.0f, bySpeed, velocitySpringWeight);
    j->slerpDrive.damper = damper + collisionDamperMlp * kCollisionDamper * (1.0f - w);
    j->slerpDrive.maxForce = kInfinity;
}

void Rigidbone::OnCollisionEnter(const Collision& collision) {
    ProcessCollision(collision, false);
}

void Rigidbone::OnCollisionStay(const Collision& collision) {
    ProcessCollision(collision, true);
}

void Rigidbone::ProcessCollision(const Collision& collision, bool isStay) {
    if (collision.Contacts().empty() || !collision.body) return;
    const float m = Length(collision.impulse);
    float res = resistanceMlp;
    // Cleared first, since it outlives the call and the last bone would otherwise be struck again.
    z = nullptr;
    const Ref<SkeletonManager> skeletons = SkeletonManager::Instance();
    const bool onRagdollLayer =
        skeletons && collision.collider && int(collision.collider->GetObject().GetLayer()) == skeletons->ragdollLayer;
    if (onRagdollLayer) z = collision.body->GetComponent<SkeletonBone>();
    if (z) {
        const Ref<Muscle> muscle = z->muscle();
        for (const GroupResistanceMultiplier& each : groupResistanceMultipliers) {
            if (muscle && each.group == muscle->group) res *= each.multiplier;
        }
    }
    // The loss shrinks with `w`: a blow that takes 1 to 0.5 takes 0.5 to 0.25. The floor leaves
    // some pull.
    w = std::max(w - m * impulseMlp * res * Clamp01(w), kMinStrength);
    if (!z) return;
    const float speed = r ? Length(r->Velocity()) : 0.0f;
    // Faster bodies hit harder, within limits: a speed of 4 gives 0.6, then halved to 0.3.
    z->ProcessCollision(collision, m * impulseMlp * Clamp(0.15f * speed, 0.1f, 2.0f) * 0.5f, damageMlp, isStay);
}

}  // namespace qh
