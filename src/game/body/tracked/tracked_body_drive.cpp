// The per-frame drive: animator, IK weight, targets, aiming modes and the solve.
#include "engine/animation/animator.h"
#include "engine/animation/ik/full_body_ik.h"
#include "engine/animation/ik/ground_ik.h"
#include "engine/animation/ik/rotation_limit.h"
#include "game/body/tracked/tracked_body.h"

namespace qh {
namespace {

// Smoothstep, level at both ends, so a blend starts and stops gently: 0.25 gives about 0.156.
float InOutCubic(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// Smootherstep, whose slope and curvature are both zero at 0 and 1: 0.25 gives about 0.104.
float InOutQuintic(float t) {
    return t * t * t * (t * (6.0f * t - 15.0f) + 10.0f);
}

Vec3 Flat(Vec3 v) {
    return {v.x, 0.0f, v.z};
}

}  // namespace

void TrackedBody::OnFrame() {
    if (!initiated) return;
    if (isVisible) {
        if (grounder) grounder->SetEnabled(groundingEnabled);
    } else if (isAlive) {
        // A living body that is hidden does no further work. A dead one goes on, shown or not: its
        // weights and targets are still updated, but the animator is not stepped and the solver
        // does not run.
        return;
    } else if (grounder) {
        grounder->SetEnabled(false);
    }
    const float dt = Time::Delta();

    // A transition from any state does not count as the gesture's end; an ordinary one does.
    if (doingGesture && animator->IsInTransition(0) && !animator->CurrentTransition(0).anyState) doingGesture = false;
    gestureWeight = SmoothDamp(gestureWeight, doingGesture ? 1.0f : 0.0f, gestureV, 0.2f, dt);
    // Cuts off the long tail of the damping, so that IK gets its full weight back.
    if (gestureWeight < 0.01f) gestureWeight = 0.0f;

    if (isAlive) animator->Step(dt);

    const bool ikOff = !enableIK && isAlive;
    const float goal = ikOff ? 0.0f : 1.0f;
    // With the default 0.1 s, a 0.02 s frame moves the weight by 0.2, so a full blend takes five
    // frames. A time of zero jumps to the goal instead of dividing by it.
    ikWeight = blendIKTime > 0.0f ? MoveTowards(ikWeight, goal, dt / blendIKTime) : goal;
    ik->weight = InOutCubic(ikWeight);
    if (ikWeight == 0.0f && isAlive) return;

    // The gesture takes the body over from IK: at a gestureWeight of 0.7 the solver gets at most
    // 0.3.
    ik->weight = std::min(ik->weight, 1.0f - gestureWeight);
    // Drops to 0 at once when IK is switched off, while the solver's own weight fades.
    const float armWeight = ikOff ? 0.0f : 1.0f - gestureWeight;
    ikControllerLeftHand.weight = armWeight;
    ikControllerRightHand.weight = armWeight;

    // ApplyIKMode takes its directions from the head target, so the target must be placed first.
    UpdateIKTargets();
    ApplyIKMode();

    if (!isAlive || !isVisible) return;
    ik->Solve();
    AfterBodyIK();
}

void TrackedBody::UpdateIKTargets() {
    const Ref<Object> head = animator->Bone(HumanoidBone::Head);
    const Ref<Object> target = ik->spine.headTarget;
    if (!centerEyeProxy || !head || !target) return;
    const Vec3 eye = centerEyeProxy->Position();
    const Quat eyeRotation = centerEyeProxy->Rotation();
    const Vec3 h = headLocalPosition;

    Vec3 position = eye;
    switch (headIKTarget) {
        case HeadIKTarget::HeadTarget3DOF:
            // Swings the eye about a pivot at eye + neckModel. With no rotation the two neckModel
            // terms cancel, leaving eye + h.
            position = eye + neckModel - eyeRotation * neckModel + eyeRotation * h;
            break;
        case HeadIKTarget::HeadTarget6DOF: position = centerEyeProxy->TransformPoint(h); break;
        case HeadIKTarget::HeadTargetAnimated: {
            const Vec3 tracked = centerEyeProxy->TransformPoint(h);
            const float animatedY = head->Position().y;
            // Small height differences keep the animated height, so its bobbing shows. A gap of
            // 0.125 m gives an even mix, and from 0.25 m the tracked height wins outright.
            const float w = InOutQuintic(Clamp01(4.0f * std::abs(tracked.y - animatedY)));
            position = Lerp(Vec3(tracked.x, animatedY, tracked.z), tracked, w);
            break;
        }
    }

    headIKTargetHeight = position.y - animator->Position().y;
    ikControllerLeftHand.trackingOffset = kZero;
    ikControllerRightHand.trackingOffset = kZero;
    float excess = headIKTargetHeight - cameraHeight;
    // Keeps the target from 0.9 m to cameraHeight above the root. With the default 1.78, a height
    // of 2.0 gives 0.22 and lowers the target; 0.7 gives -0.2 and raises it.
    if (excess <= 0.0f) excess = std::min(headIKTargetHeight - 0.9f, 0.0f);
    if (excess != 0.0f) {
        const Vec3 shift(0.0f, -excess, 0.0f);
        position += shift;
        // The hands get the head's shift too, which keeps their distance from it; it must be set
        // before the Update calls below.
        ikControllerLeftHand.trackingOffset += shift;
        ikControllerRightHand.trackingOffset += shift;
    }
    target->SetPose(position, eyeRotation * headLocalRotation);

    ikControllerLeftHand.Update();
    ikControllerRightHand.Update();
}

void TrackedBody::ApplyIKMode() {
    const Ref<Object> target = ik->spine.headTarget;
    if (!target) return;
    const Vec3 forward = Flat(target->Forward());
    const Vec3 right = Flat(target->Right());

    float spineGoal = 0.0f;
    float leftBendGoal = 0.0f;
    float rightBendGoal = 0.0f;
    switch (ikMode) {
        case IKMode::Normal: break;
        case IKMode::RifleLeft: spineGoal = -40.0f; break;
        case IKMode::RifleRight: spineGoal = 40.0f; break;
        case IKMode::BowLeft:
            spineGoal = 50.0f;
            rightBendGoal = 1.0f;
            ik->rightArm.bendDirection = -forward + right + kDown;
            break;
        case IKMode::BowRight:
            spineGoal = -50.0f;
            leftBendGoal = 1.0f;
            ik->leftArm.bendDirection = forward - right + kDown;
            break;
    }

    const float dt = Time::Delta();
    // Covers a share of what is left: at 0.02 s a goal of 40 gives 4 degrees, then 7.6. After a
    // bow mode the bend direction stays set and its weight fades out.
    spineYOffset = Lerp(spineYOffset, spineGoal, 5.0f * dt);
    ik->leftArm.bendGoalWeight = Lerp(ik->leftArm.bendGoalWeight, leftBendGoal, 3.0f * dt);
    ik->rightArm.bendGoalWeight = Lerp(ik->rightArm.bendGoalWeight, rightBendGoal, 3.0f * dt);
    if (std::abs(spineYOffset) < 1.0f) spineYOffset = 0.0f;
    if (ik->leftArm.bendGoalWeight < 0.01f) ik->leftArm.bendGoalWeight = 0.0f;
    if (ik->rightArm.bendGoalWeight < 0.01f) ik->rightArm.bendGoalWeight = 0.0f;
    // A dead figure's bones are the ragdoll's: no animated pose undoes a turn, so each frame's would add to the last.
    if (spineYOffset == 0.0f || !isAlive) return;

    // Before the solve, so that the solver starts from the twisted pose.
    const Quat yaw = AngleAxis(spineYOffset * 0.5f, kUp);
    // Each bone gets half, but the chest also inherits the spine's turn: an offset of 40 degrees
    // turns the spine by 20 and the chest by 40.
    for (const HumanoidBone bone : {HumanoidBone::Spine, HumanoidBone::Chest}) {
        if (const Ref<Object> turned = animator->Bone(bone)) turned->SetRotation(yaw * turned->Rotation());
    }
}

void TrackedBody::AfterBodyIK() {
    // The solve poses the hands, so a limit applied earlier would be overwritten.
    if (!IsEnabled() || !initiated || ikMode != IKMode::Normal) return;
    if (leftHandLimit) leftHandLimit->Solve();
    if (rightHandLimit) rightHandLimit->Solve();
}

}  // namespace qh
