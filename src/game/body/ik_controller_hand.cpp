/*
 * Moves an arm's IK target to its tracked hand proxy each frame, and blends it onto an anchor
 * while a lock lasts. Lock and Unlock only record the anchor, its offsets and its release time;
 * Update does the movement. It builds the tracked pose, then the anchored one, and mixes the two
 * by an eased weight that climbs while an anchor is set and falls once it is gone. Initiate must
 * come first, since Update does nothing without an arm target, a proxy and a hand bone.
 */
#include "game/body/ik_controller_hand.h"

#include "engine/animation/ik/bone_math.h"
#include "engine/animation/ik/full_body_ik.h"

namespace qh {
namespace {

float InOutSine(float t) {
    return (1.0f - std::cos(kPi * t)) / 2.0f;
}

}  // namespace

void IKControllerHand::Describe(Type<IKControllerHand>& type) {
    QH_FIELDS(type, positionOffset, rotationOffset, weight, isTracked);
}

void IKControllerHand::Initiate(Ref<FullBodyIK> toSolver, HandID ofArm, Ref<Object> anchor, Ref<Object> handObject) {
    solver = toSolver;
    arm = ofArm;
    targetAnchor = anchor;
    hand = handObject;
    trackingWeight = 1.0f;
}

Arm* IKControllerHand::GetArm() const {
    if (!solver || arm == HandID::Undefined) return nullptr;
    return arm == HandID::Left ? &solver->leftArm : &solver->rightArm;
}

void IKControllerHand::Lock(Ref<Object> t, IKLockMode mode) {
    anchor = t;
    releaseAnchorTime = kInfinity;
    anchorSpeed = 5.0f;
    if (!t) return;
    lockMode = mode;
    anchorRelativePosition = kZero;
    anchorRelativeRotation = kIdentity;
    const Arm* bound = GetArm();
    if (!bound || !bound->target) return;
    const Object& target = *bound->target;
    if (mode == IKLockMode::HighFive) {
        // A world offset, so a turning anchor does not swing the hand around it; the rotation does
        // follow the anchor.
        anchorRelativePosition = target.Position() - t->Position();
        anchorRelativeRotation = glm::conjugate(t->Rotation()) * target.Rotation();
        anchorSpeed = 4.0f;
    } else if (mode == IKLockMode::AnchorInPlace) {
        anchorRelativePosition = t->InverseTransformPoint(target.Position());
        anchorRelativeRotation = glm::conjugate(t->Rotation()) * target.Rotation();
    }
}

void IKControllerHand::Lock(Ref<Object> t, float duration, IKLockMode mode) {
    Lock(t, mode);
    // Comes after the call above, which resets the release time to infinity.
    releaseAnchorTime = std::abs(duration) < 1e-6f ? kInfinity : Time::Now() + duration;
}

void IKControllerHand::Unlock() {
    anchor = nullptr;
    releaseAnchorTime = 0.0f;
}

void IKControllerHand::ResetLocks() {
    anchor = nullptr;
    // Zeroing the weight skips the fade, yet the next Update still calls OnUnlocked if the last
    // one saw a weight above 0.
    anchorWeight = 0.0f;
    releaseAnchorTime = 0.0f;
    anchorSwitchWeight = 0.0f;
}

Quat IKControllerHand::OffsetRotation() {
    if (!offsetKnown || rotationOffset != offsetAngles) {
        offsetKnown = true;
        offsetAngles = rotationOffset;
        offsetRotation = Euler(rotationOffset);
    }
    return offsetRotation;
}

void IKControllerHand::Update() {
    Arm* bound = GetArm();
    if (!bound || !bound->target || !targetAnchor || !hand) return;
    Object& target = *bound->target;
    const float dt = Time::Delta();

    trackingWeight = SmoothDamp(trackingWeight, isTracked ? 1.0f : 0.0f, trackingWeightV, 0.2f, dt);
    const float k = trackingWeight * weight;

    const Quat proxyRotation = targetAnchor->Rotation();
    const Vec3 tracked = targetAnchor->Position() + trackingOffset + proxyRotation * positionOffset;
    Vec3 position = Lerp(tracked, forcePosition, forceWeight);
    // The solve moves the arm before it reads it again, so the hand's rotation is made without refreshing the arm.
    const Ref<Object> chest = solver->Bones()[HumanoidBone::Chest];
    const Quat animated = chest ? RotationBelow(*chest, *hand) : hand->Rotation();
    const Quat aimed = Slerp(animated, proxyRotation * OffsetRotation(), k * solver->weight);
    Quat rotation = Slerp(aimed, forceRotation, forceWeight);
    bound->positionWeight = k;
    bound->rotationWeight = k;

    if (anchor != lastAnchor) {
        // A first lock needs no start pose, since the lock's own weight fades it in. Between two
        // anchors the last anchored pose is the start. Only Normal and AvatarRelative restart the
        // blend; the other modes measured their offsets from where the target already was.
        if (anchor && lastAnchor) {
            anchorPosFrom = anchorPos;
            anchorRotFrom = anchorRot;
            if (lockMode == IKLockMode::Normal || lockMode == IKLockMode::AvatarRelative) anchorSwitchWeight = 0.0f;
        }
        lastAnchor = anchor;
    }

    if (anchor) {
        const float s = anchorSwitchWeight = MoveTowards(anchorSwitchWeight, 1.0f, dt * anchorSpeed);
        const Quat anchorRotation = anchor->Rotation();
        switch (lockMode) {
            case IKLockMode::HighFive: {
                anchorPos = Lerp(anchorPosFrom, anchor->Position() + anchorRelativePosition, s);
                anchorRot = Slerp(anchorRotFrom, anchorRotation * anchorRelativeRotation, s);
                const float d = Distance(position, anchorPos);
                // The pull back toward the tracked hand grows with distance: none at 0.2 m, 0.3 of
                // the way at 1.2 m. The rotation gives way likewise, and ends at most 45 degrees
                // from the tracked one.
                anchorPos = Lerp(anchorPos, position, (d - 0.2f) * 0.3f);
                anchorRot = Slerp(anchorRot, rotation, 0.1f * d + 0.25f);
                anchorRot = RotateTowards(rotation, anchorRot, 45.0f);
                break;
            }
            case IKLockMode::AnchorInPlace:
                anchorPos = Lerp(anchorPosFrom, anchor->TransformPoint(anchorRelativePosition), s);
                anchorRot = Slerp(anchorRotFrom, anchorRotation * anchorRelativeRotation, s);
                break;
            case IKLockMode::Normal:
            case IKLockMode::AvatarRelative:
                anchorPos = Lerp(anchorPosFrom, anchor->Position() + anchorRotation * positionOffset, s);
                anchorRot = Slerp(anchorRotFrom, anchorRotation * OffsetRotation(), s);
                break;
        }
    }

    // At speed 5 a full fade takes 0.2 s, at HighFive's 4 it takes 0.25 s. With the anchor gone,
    // anchorPos and anchorRot keep their last values, so the hand leaves from there.
    anchorWeight = MoveTowards(anchorWeight, anchor ? 1.0f : 0.0f, dt * anchorSpeed);
    const bool faded = lastAnchorWeight > 0.0f && anchorWeight <= 0.0f;
    lastAnchorWeight = anchorWeight;
    // Unlocked, the weight is 0, whose ease is 0.
    const float c = anchorWeight != 0.0f ? InOutSine(anchorWeight) : 0.0f;

    // Tested after the weight step, so the fade starts on the next frame.
    if (Time::Now() >= releaseAnchorTime) {
        anchor = nullptr;
        releaseAnchorTime = kInfinity;
    }

    if (c > 0.0f) {
        position = Lerp(position, anchorPos, c);
        rotation = Slerp(rotation, anchorRot, c);
    }
    target.SetPose(position, rotation);
    // Called last, so a handler that locks again changes only state that this update has finished
    // with.
    if (faded) OnUnlocked();
}

}  // namespace qh
