/*
 * Builds the rig from the rigid bodies below its object, then drives it towards the animated
 * skeleton at each physics step. OnCreate links each muscle to its body, joint, target and parent.
 * Every step lets grip recover, then passes it on as pin strength, while hits and collisions take
 * grip away through Loosen. The muscles stay ordered parents first.
 */
#include "engine/animation/ragdoll/ragdoll_controller.h"

#include "engine/animation/humanoid.h"
#include "engine/animation/ragdoll/ragdoll_behaviour.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"

namespace qh {
namespace {

// The range tests depend on the order of HumanoidBone. Feet and toes are picked out before the
// test for legs, which would otherwise take those that come before LeftShoulder. Everything from
// RightHand on counts as a hand.
MuscleGroup GroupOf(HumanoidBone bone) {
    using enum HumanoidBone;
    if (bone == Hips) return MuscleGroup::Hips;
    if (bone <= Chest) return MuscleGroup::Spine;
    if (bone <= Jaw) return MuscleGroup::Head;
    if (bone == LeftFoot || bone == LeftToes || bone == RightFoot || bone == RightToes) return MuscleGroup::Foot;
    if (bone < LeftShoulder) return MuscleGroup::Leg;
    return bone == LeftHand || bone >= RightHand ? MuscleGroup::Hand : MuscleGroup::Arm;
}

}  // namespace

void InstallRagdolls() {
    Types::Register<Muscle, RagdollBehaviour, RagdollController>();
}

void RagdollController::Describe(Type<RagdollController>& type) {
    QH_FIELDS(type, targetRoot, pinWeight, muscleWeight, muscleSpring, regainSpeed, collisionResistance);
}

void RagdollController::OnCreate() {
    if (!targetRoot) return Log::Error("[RagdollController] \"{}\" has no target root.", GetObject().Path());
    const Humanoid humanoid(GetObject());
    for (const Ref<RigidBody> body : GetComponentsInChildren<RigidBody>()) {
        Object& bone = body->GetObject();
        Ref<Muscle> muscle = bone.GetComponent<Muscle>();
        if (!muscle) muscle = bone.AddComponent<Muscle>();
        if (!muscle->target) muscle->target = targetRoot->FindDescendant(bone.Name());
        // For a bone that the humanoid knows, this replaces a group set in content.
        if (const auto known = humanoid.BoneOf(bone)) muscle->group = GroupOf(*known);
        muscle->controller = this;
        muscle->body = body;
        muscle->joint = bone.GetComponent<SixAxisJoint>();
        // Bones without a muscle are passed over, so the parent is the nearest muscle above. The
        // controller's own object is left out, as its search would leave the rig.
        if (&bone != &GetObject()) muscle->parent = bone.Parent()->GetComponentInParent<Muscle>();
        // Taken from the pose at creation. Flex measures the animated joint against it, so a later
        // pose here would shift every joint's target.
        if (muscle->parent) muscle->restRotation = Inverse(muscle->parent->Rotation()) * bone.Rotation();
        muscles.push_back(muscle);
    }
}

void RagdollController::OnStart() {
    for (const Ref<Muscle> muscle : muscles) muscle->body->SetKinematic(false);
}

void RagdollController::OnPhysicsStep() {
    std::erase_if(muscles, [](Ref<Muscle> muscle) { return !muscle || !muscle->body; });
    // Zero stops Pin at once and gives the joints neither spring nor damper.
    const float alive = life == RagdollLife::Alive ? 1.0f : 0.0f;
    for (const Ref<Muscle> muscle : muscles) {
        if (!muscle->target) continue;
        muscle->grip = MoveTowards(muscle->grip, 1.0f, regainSpeed * Time::Delta());
        // Pin raises this to the fourth power: a balance of 0.5 and a grip of 0.8 give 0.4, which
        // closes only about 0.026 of the gap in velocity.
        muscle->Pin(alive * Clamp01(pinWeight * balance * muscle->grip));
        muscle->Flex(alive * muscleSpring * Clamp01(muscleWeight));
    }
}

void RagdollController::RemoveMuscle(Ref<Muscle> muscle) {
    // A muscle that was broken off before has no controller, so a second call does nothing.
    if (!muscle || muscle->controller != this) return;
    const auto kept = [&](Ref<Muscle> other) { return other && !other->GetObject().IsWithin(muscle->GetObject()); };
    // Stable, so that those that stay keep parents before children. Destroyed entries land in the
    // tail too and are dropped below.
    const auto tail = std::ranges::stable_partition(muscles, kept);
    std::vector<Ref<Muscle>> removed(tail.begin(), tail.end());
    muscles.erase(tail.begin(), tail.end());
    std::erase(removed, nullptr);

    // The whole branch is gathered before the first SetParent, since unparenting changes what
    // IsWithin answers. All of it is loose before any handler runs.
    for (const Ref<Muscle> loose : removed) {
        loose->controller = nullptr;
        loose->GetObject().SetParent(nullptr);
        Destroy(loose->joint);
    }
    // A handler may destroy this controller or another of the loose muscles; the references then
    // test false.
    const Ref<RagdollController> self = this;
    for (const Ref<Muscle> loose : removed) {
        if (self && loose) OnMuscleRemoved.Raise(*loose);
    }
}

void RagdollController::Loosen(const Muscle& muscle, float amount) {
    // Written this way round so that NaN is refused as well, as from a zero impulse over a zero
    // resistance.
    if (!(amount > 0.0f)) return;
    for (const Ref<Muscle> other : muscles) {
        // Divides by two for each joint: an amount of 0.5 takes 0.5 here, 0.25 one joint away and
        // 0.125 two away.
        if (other) other->grip = std::max(other->grip - std::ldexp(amount, -JointsBetween(muscle, *other)), 0.0f);
    }
}

// Clears the velocities too, or the bodies would carry their old motion out of the new pose.
// `balance` is left as it is, so a ragdoll that is down stays unpinned.
void RagdollController::SnapToTargets() {
    for (const Ref<Muscle> muscle : muscles) {
        if (!muscle || !muscle->target) continue;
        muscle->GetObject().SetPose(muscle->target->Position(), muscle->target->Rotation());
        muscle->body->SetVelocity(kZero);
        muscle->body->SetAngularVelocity(kZero);
        muscle->grip = 1.0f;
    }
}

// Climbs from `a` until `b` lies below it, then from `b` back up to `a`. From one hand to the
// other, over two arms that hang on one spine, that is two steps up and two down: 4.
int RagdollController::JointsBetween(const Muscle& a, const Muscle& b) {
    if (&a == &b) return 0;
    if (b.parent && b.GetObject().IsWithin(a.GetObject())) return 1 + JointsBetween(a, *b.parent);
    return a.parent ? 1 + JointsBetween(*a.parent, b) : 1;
}

}  // namespace qh
