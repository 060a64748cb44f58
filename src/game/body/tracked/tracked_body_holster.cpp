/*
 * Draws each hand onto a holster on its thigh and lets it go again, by a smoothed weight kept in
 * that hand's limb solver. UpdateIKTargets moves the weights and writes a forced pose into the arm
 * controllers ahead of the body solve; AfterBodyIK then lets the limb solver close the gap that is
 * left on the solved skeleton. Both passes take the holster pose from the same two functions, but
 * only the first shifts it by the head's offset.
 */
#include "game/body/tracked/tracked_body_holster.h"

#include "engine/animation/animator.h"
#include "engine/animation/ik/full_body_ik.h"
#include "engine/animation/ik/limb_ik.h"
#include "game/hands/holster.h"

namespace qh {
namespace {

Ref<Holster> HolsterOnThigh(const Animator& animator, HumanoidBone thigh) {
    const Ref<Object> bone = animator.Bone(thigh);
    return bone ? bone->GetComponentInChildren<Holster>(Inactive::Include) : nullptr;
}

}  // namespace

void TrackedBodyHolster::Describe(Type<TrackedBodyHolster>& type) {
    QH_FIELDS(type.Base<TrackedBody>(), holsterLeft, holsterRight, holsterSmoothTime, offsetAnimationAxis,
              offsetAnimation);
}

Vec3 TrackedBodyHolster::GetHolsterTargetPosition(const Holster& holster, float weight) const {
    const Quat rotation = holster.Rotation();
    // Both offsets are turned into the holster's frame. With the default axis and a curve value of
    // 0.1, the hand lies 0.1 along the holster's forward from its resting place.
    return holster.Position() + rotation * holster.handPositionOffset +
           rotation * offsetAnimationAxis * offsetAnimation.Evaluate(weight);
}

Quat TrackedBodyHolster::GetHolsterTargetRotation(const Holster& holster, const IKControllerHand& ikController) const {
    // The product applies from the right: the hand's own offset, then the holster's angles, then
    // its world rotation. Another order gives another pose.
    return holster.Rotation() * Euler(holster.angles) * Euler(ikController.rotationOffset);
}

void TrackedBodyHolster::OnStart() {
    TrackedBody::OnStart();
    leftHolster = HolsterOnThigh(*animator, HumanoidBone::LeftUpperLeg);
    rightHolster = HolsterOnThigh(*animator, HumanoidBone::RightUpperLeg);
    if (!leftHolster || !rightHolster) {
        Log::Error("One of the holsters were not found on the thighs of {}", GetObject().Name());
    }
    // Added even when a holster is missing, because UpdateIKTargets and AfterBodyIK dereference
    // both solvers regardless.
    leftHandIK = AddLimbIK(true);
    rightHandIK = AddLimbIK(false);
}

Ref<LimbIK> TrackedBodyHolster::AddLimbIK(bool left) const {
    const Ref<Object> upper = animator->Bone(left ? HumanoidBone::LeftUpperArm : HumanoidBone::RightUpperArm);
    const Ref<Object> lower = animator->Bone(left ? HumanoidBone::LeftLowerArm : HumanoidBone::RightLowerArm);
    const Ref<Object> hand = animator->Bone(left ? HumanoidBone::LeftHand : HumanoidBone::RightHand);
    LimbIK& limb = animator->GetObject().AddComponent<LimbIK>([&](LimbIK& added) {
        added.upper = upper;
        added.lower = lower;
        added.tip = hand;
        added.weight = 0.0f;
    });
    // Solved by hand, after the full body.
    limb.SetEnabled(false);
    return &limb;
}

void TrackedBodyHolster::UpdateIKTargets() {
    const float secs = Time::Delta();
    const auto blend = [&](const Ref<Holster>& holster, bool wanted, LimbIK& limb, float& velocity) {
        if (!holster) return;
        // The goal is the body solver's weight, not 1, so the hold on the holster fades together
        // with the body's IK. If that weight drops below the limb's, the shorter time applies even
        // while the hand is still wanted there.
        const float goal = wanted ? ik->weight : 0.0f;
        const float smoothTime = goal > limb.weight ? holsterSmoothTime : holsterSmoothTime * 0.5f;
        limb.weight = SmoothDamp(limb.weight, goal, velocity, smoothTime, secs);
    };
    blend(leftHolster, holsterLeft, *leftHandIK, leftHolsterVel);
    blend(rightHolster, holsterRight, *rightHandIK, rightHolsterVel);

    // The holster moves with the tracked head, not with where the solver has put the head bone.
    const Vec3 trackedHead = centerEyeProxy->TransformPoint(headRelToCenterEyePos);
    // If the tracked head is 0.1 ahead of the head bone, the forced hand pose moves 0.1 ahead as
    // well.
    const Vec3 headShift = trackedHead - animator->Bone(HumanoidBone::Head)->Position();
    const auto force = [&](const Ref<Holster>& holster, const LimbIK& limb, IKControllerHand& controller) {
        if (!holster) return;
        controller.forcePosition = GetHolsterTargetPosition(*holster, limb.weight) + headShift;
        controller.forceRotation = GetHolsterTargetRotation(*holster, controller);
        // Written at 0 too, so the forcing ends once the hand has let go.
        controller.forceWeight = limb.weight;
    };
    force(leftHolster, *leftHandIK, ikControllerLeftHand);
    force(rightHolster, *rightHandIK, ikControllerRightHand);

    // The base class runs last, so that it finds this frame's forced poses and not those of the
    // frame before.
    TrackedBody::UpdateIKTargets();
}

void TrackedBodyHolster::AfterBodyIK() {
    TrackedBody::AfterBodyIK();
    if (!IsEnabled() || !initiated) return;
    const auto reach = [&](const Ref<Holster>& holster, LimbIK& limb, const IKControllerHand& controller) {
        if (!holster || limb.weight <= 0.0f) return;
        // Read again after the body solve, when the holster has moved with the thigh, so no head
        // shift is added.
        limb.targetPosition = GetHolsterTargetPosition(*holster, limb.weight);
        limb.Solve();
        Object& hand = *limb.tip;
        // The solver is given only a position, so the hand's rotation is blended here. It comes
        // after Solve because turning the arm bones carries the hand with them.
        hand.SetRotation(Lerp(hand.Rotation(), GetHolsterTargetRotation(*holster, controller), limb.weight));
    };
    reach(leftHolster, *leftHandIK, ikControllerLeftHand);
    reach(rightHolster, *rightHandIK, ikControllerRightHand);
}

}  // namespace qh
