/*
 * Gives a dead player's body a second model to go on as, posed by its own solver from the same
 * head and hand targets as the first. The ghost is made inactive on spawn, shown on death if
 * EnableGhost is set, and hidden on respawn. The ghostEnabled flag follows that state and decides
 * both which model currentModel returns and whether the targets are copied each update.
 */
#include "game/body/tracked/tracked_body_ghost.h"

#include "engine/animation/animator.h"
#include "engine/animation/ik/full_body_ik.h"
#include "engine/scene/loading/templates.h"

namespace qh {
namespace {

void CopyPose(const Object& from, Object& to) {
    to.SetPose(from.Position(), from.Rotation());
}

}  // namespace

void TrackedBodyGhost::Describe(Type<TrackedBodyGhost>& type) {
    QH_FIELDS(type.Base<TrackedBodyNetworked>(), EnableGhost);
}

void TrackedBodyGhost::SetGhostEnabled(bool to) {
    if (to && isAlive) {
        Log::Error("[TrackedBodyGhost] Can not enable the ghost of a living character.");
        return;
    }
    if (!ghost) return;  // before the first spawn there is none to show
    if (to) {
        // Moved before it is activated, so the ghost appears where the model is now and not where
        // it was last left.
        if (const Ref<Object> model = Model()) CopyPose(*model, *ghost);
    }
    ghost->SetActive(to);
    ghostEnabled = to;
    // Brings the targets up to date at once, since UpdateIKTargets has not been copying them while
    // the ghost was hidden.
    if (to) FollowTargets();
}

Ref<Object> TrackedBodyGhost::currentModel() const {
    return ghostEnabled && ghost ? ghost : TrackedBodyNetworked::currentModel();
}

Ref<Object> TrackedBodyGhost::CreateIKTarget(Object& bone) {
    Object& target = Object::Create("Ghost IK Target " + bone.Name(), &GetObject());
    CopyPose(bone, target);
    return &target;
}

void TrackedBodyGhost::UpdateIKTargets() {
    TrackedBodyNetworked::UpdateIKTargets();
    // Only the ghost's solver reads its targets, and it solves only while the ghost shows.
    if (ghostEnabled) FollowTargets();
}

void TrackedBodyGhost::FollowTargets() {
    if (IsLocal() || !enableGhost || !ghostIK) return;
    const auto follow = [](const Ref<Object>& from, const Ref<Object>& to) {
        if (from && to) CopyPose(*from, *to);
    };
    follow(headTarget, ghostIK->spine.headTarget);
    follow(leftArmTarget, ghostIK->leftArm.target);
    follow(rightArmTarget, ghostIK->rightArm.target);
    // Position and rotation share the hand's one tracking weight, so at 0 the ghost's arm is free
    // of its target altogether.
    ghostIK->leftArm.positionWeight = ghostIK->leftArm.rotationWeight = ikControllerLeftHand.trackingWeight;
    ghostIK->rightArm.positionWeight = ghostIK->rightArm.rotationWeight = ikControllerRightHand.trackingWeight;
}

void TrackedBodyGhost::OnKillFlag() {
    TrackedBodyNetworked::OnKillFlag();
    // SetGhostEnabled refuses while isAlive is true, so the death must be recorded before this
    // call. EnableGhost decides only whether death shows the ghost; enableGhost decides whether
    // CreateGhost gives it a real model.
    if (EnableGhost) SetGhostEnabled(true);
}

void TrackedBodyGhost::OnSpawnFlag() {
    TrackedBodyNetworked::OnSpawnFlag();
    CreateGhost();
}

void TrackedBodyGhost::OnRespawnFlag() {
    TrackedBodyNetworked::OnRespawnFlag();
    // Hiding is not subject to the isAlive test, so this works whether or not the body already
    // counts as living.
    SetGhostEnabled(false);
}

void TrackedBodyGhost::CreateGhost() {
    // The local player never sees their own ghost, so theirs is only a place for the legs and the camera to follow.
    const Ref<Object> prefab = IsLocal() || !enableGhost ? nullptr : Templates::Find(ghostPrefabPath);
    // Both a deliberate placeholder and a template that was not found end here; only the second is
    // logged.
    if (!prefab) {
        if (!IsLocal() && enableGhost) Log::Error("[TrackedBodyGhost] No ghost template at {}", ghostPrefabPath);
        ghost = &Object::Create("Ghost", &GetObject());
        ghost->SetLocalPose(kZero, kIdentity);
        ghost->SetActive(false);
        return;
    }
    ghost = &InstantiateInactive(*prefab, &GetObject());
    ghost->SetLocalPose(kZero, kIdentity);
    ghostIK = ghost->GetComponent<FullBodyIK>();
    const Ref<Animator> ghostAnimator = ghost->GetComponent<Animator>();
    // The ghost is already set by now, so a template that lacks either part can still be shown,
    // but gets no targets from here.
    if (!ghostIK || !ghostAnimator) return;
    const auto target = [&](HumanoidBone bone) -> Ref<Object> {
        const Ref<Object> found = ghostAnimator->Bone(bone);
        // The target hangs under the body and not under the bone, so solving the bone does not
        // drag its own target along.
        return found ? CreateIKTarget(*found) : nullptr;
    };
    ghostIK->spine.headTarget = target(HumanoidBone::Head);
    ghostIK->leftArm.target = target(HumanoidBone::LeftHand);
    ghostIK->rightArm.target = target(HumanoidBone::RightHand);
}

}  // namespace qh
