// The network side of the proxies, and the hands' locks.
#include "engine/animation/animator.h"
#include "engine/animation/ik/full_body_ik.h"
#include "engine/xr/tracked_rig.h"
#include "game/body/tracked/tracked_body_networked.h"

namespace qh {

void TrackedBodyNetworked::SetProxyAnchor(Anchor anchor, Vec3 position, Quat rotation) {
    const auto index = size_t(anchor);
    // The anchor's number is the index into the list, so the list must keep the order eye, left
    // hand, right hand. Poses that come before the start are dropped, and so is a number outside
    // the list: with three proxies, index 3 is refused.
    if (!initiated || proxyTransforms.size() <= index) return;
    // A peer's pose that is not finite would poison the solve.
    if (!IsFinite(position) || !IsFinite(rotation)) return;
    proxyTransforms[index].ReadStream(position, rotation, interpolate);
}

void TrackedBodyNetworked::InterpolateProxyAnchors() {
    if (proxyTransforms.empty()) return;
    // A weight of zero means that the animation alone shows, so the proxies are put on the bones
    // in this frame instead of easing.
    const bool snapped = ik->weight <= 0.0f;
    if (snapped) {
        // So that IK starts from the animated pose.
        const Quat rotation = Rotation();
        // Only the position comes from the bone; the rotation is the body's own, taken once for
        // the three proxies.
        const auto snap = [&](Ref<Object> proxy, HumanoidBone bone) {
            const Ref<Object> found = animator->Bone(bone);
            if (proxy && found) proxy->SetPose(found->Position(), rotation);
        };
        snap(centerEyeProxy, HumanoidBone::Head);
        snap(leftHandProxy, HumanoidBone::LeftHand);
        snap(rightHandProxy, HumanoidBone::RightHand);
    }
    // While no IK shows, the proxies stay on the bones: eased toward the last streamed or played pose, the eye would
    // hang above the head of a bot that no recording moves, and others would aim over it.
    if (!interpolate || snapped) return;
    for (ProxyTransform& proxy : proxyTransforms) proxy.Interpolate();
}

// Puts the proxies and the solver's targets on the bones together, so that neither is left at the
// place the body has come from. A missing bone leaves its pair where it was. The ProxyTransforms
// are made anew at the end, which drops the poses received before.
void TrackedBodyNetworked::ResetProxyTransforms() {
    const auto place = [&](HumanoidBone bone, std::initializer_list<Ref<Object>> placed) {
        const Ref<Object> found = animator->Bone(bone);
        if (!found) return;
        for (const Ref<Object>& object : placed) {
            if (object) object->SetPose(found->Position(), found->Rotation());
        }
    };
    place(HumanoidBone::Head, {centerEyeProxy, ik->spine.headTarget});
    place(HumanoidBone::LeftHand, {leftHandProxy, ik->leftArm.target});
    place(HumanoidBone::RightHand, {rightHandProxy, ik->rightArm.target});
    proxyTransforms = {ProxyTransform(centerEyeProxy), ProxyTransform(leftHandProxy), ProxyTransform(rightHandProxy)};
}

void TrackedBodyNetworked::LockLeftHandToTransform(Ref<Object> t, float duration, IKLockMode lockMode) {
    ikControllerLeftHand.Lock(t, duration, lockMode);
}

void TrackedBodyNetworked::LockRightHandToTransform(Ref<Object> t, float duration, IKLockMode lockMode) {
    ikControllerRightHand.Lock(t, duration, lockMode);
}

void TrackedBodyNetworked::LockLeftHandToProxy(float duration, IKLockMode lockMode, Ref<Object> movingTarget,
                                               Vec3 localPosition, Quat localRotation) {
    LockHandToProxy(ikControllerLeftHand, leftHandLock, duration, lockMode, movingTarget, localPosition, localRotation);
}

void TrackedBodyNetworked::LockRightHandToProxy(float duration, IKLockMode lockMode, Ref<Object> movingTarget,
                                                Vec3 localPosition, Quat localRotation) {
    LockHandToProxy(ikControllerRightHand, rightHandLock, duration, lockMode, movingTarget, localPosition,
                    localRotation);
}

// With a moving target, the lock point becomes its child and takes the local pose relative to it.
// Without one, the lock point is used where it stands and the local pose is ignored, though it
// must still be finite.
void TrackedBodyNetworked::LockHandToProxy(IKControllerHand& controller, Ref<Object> lock, float duration,
                                           IKLockMode lockMode, Ref<Object> movingTarget, Vec3 localPosition,
                                           Quat localRotation) {
    if (!lock || !IsFinite(localPosition) || !IsFinite(localRotation)) return;
    if (movingTarget) {
        lock->SetParent(movingTarget);
        const Quat carried = movingTarget->Rotation();
        // The target's scale does not enter into this: a target at (2, 0, 0), turned half round
        // about the vertical, carries local (0, 0, 1) to (2, 0, -1).
        lock->SetPose(movingTarget->Position() + carried * localPosition, carried * localRotation);
    }
    controller.Lock(lock, duration, lockMode);
}

void TrackedBodyNetworked::UpdateLeftHandLock(Vec3 localPosition, Quat localRotation) {
    UpdateHandLock(leftHandLock, localPosition, localRotation);
}

void TrackedBodyNetworked::UpdateRightHandLock(Vec3 localPosition, Quat localRotation) {
    UpdateHandLock(rightHandLock, localPosition, localRotation);
}

void TrackedBodyNetworked::UpdateHandLock(Ref<Object> lock, Vec3 localPosition, Quat localRotation) const {
    if (!lock || !IsFinite(localPosition) || !IsFinite(localRotation)) return;
    const Ref<Object> parent = lock->Parent();
    // A lock point that has no parent or hangs under the eye proxy is left alone; one carried by
    // another object moves by the same sum as in LockHandToProxy.
    if (!parent || parent == centerEyeProxy) return;
    const Quat carried = parent->Rotation();
    lock->SetPose(parent->Position() + carried * localPosition, carried * localRotation);
}

void TrackedBodyNetworked::UnlockLeftHand() {
    ikControllerLeftHand.Unlock();
}

void TrackedBodyNetworked::UnlockRightHand() {
    ikControllerRightHand.Unlock();
}

Vec3 TrackedBodyNetworked::GetSpawnFXPosition(Vec3 spawnPosition, Quat spawnRotation, Ref<TrackedRig> rig) const {
    // A null rig passes on a null eye, for which the overload below takes the body's own eye
    // proxy.
    return GetSpawnFXPosition(spawnPosition, spawnRotation, rig ? rig->centerEyeAnchor : nullptr);
}

Vec3 TrackedBodyNetworked::GetSpawnFXPosition(Vec3 spawnPosition, Quat spawnRotation, Ref<Object> centerEye) const {
    const Ref<Object> eye = centerEye ? centerEye : centerEyeProxy;
    if (!eye) return spawnPosition;
    // A spawn at (10, 0, 5) without rotation and an eye at local (0.3, 1.7, -0.2) give (10.3, 0,
    // 4.8): the eye's height is left out, so the effect stays at the spawn's level.
    const Vec3 moved = spawnPosition + spawnRotation * eye->LocalPosition();
    return {moved.x, spawnPosition.y, moved.z};
}

// Uses the eye's world position, unlike the overloads above, which turn its local position by the
// spawn's rotation. Without any eye the body's own position is returned.
Vec3 TrackedBodyNetworked::GetSpawnFXPosition(Ref<Object> centerEyeTransform) const {
    const Ref<Object> eye = centerEyeTransform ? centerEyeTransform : centerEyeProxy;
    if (!eye) return Position();
    return {eye->Position().x, Position().y, eye->Position().z};
}

}  // namespace qh
