/*
 * Defines the model replacement layer of the body: copying physics parts, finding bones and
 * colliders, and moving parts between models. The lookups report a miss as a null reference, and
 * the bone test reports it as false.
 */
#include "game/body/tracked_body_replacement.h"

#include "engine/base/unbuilt.h"

namespace qh {

void TrackedBodyReplacement::UpdateFBX(const Object& /*newCharacter*/) {
    Unbuilt();
}

void TrackedBodyReplacement::ReplaceModel(Animator& /*oldAnimator*/, Animator& /*newAnimator*/) {
    Unbuilt();
}

void TrackedBodyReplacement::CopyRagdollToTarget(Animator& /*oldAnimator*/, Animator& /*newAnimator*/) {
    Unbuilt();
}

void TrackedBodyReplacement::CopyRigidbody(const RigidBody& /*r*/, Object& /*target*/) {
    Unbuilt();
}

// The collider comes as a pointer, unlike the rigid body and the joint, so null can be passed here
// and has to be considered.
void TrackedBodyReplacement::CopyCollider(const Collider* /*c*/, Object& /*target*/) {
    Unbuilt();
}

void TrackedBodyReplacement::CopyJoint(const SixAxisJoint& /*joint*/, Ref<RigidBody> /*connectedBody*/,
                                       Object& /*target*/) {
    Unbuilt();
}

Ref<Object> TrackedBodyReplacement::FindDeepChild(Object& /*parent*/, std::string_view /*name*/,
                                                  std::string_view /*parentName*/) {
    Unbuilt();
    return nullptr;
}

// Null means no match, so test the result before dereferencing it.
Ref<Object> TrackedBodyReplacement::FindDeepChild(Object& /*parent*/, std::string_view /*name*/) {
    Unbuilt();
    return nullptr;
}

Ref<Collider> TrackedBodyReplacement::FindCollider(Animator& /*animator*/, const Object& /*colliderTransform*/) {
    Unbuilt();
    return nullptr;
}

Ref<Collider> TrackedBodyReplacement::FindCollider(Animator& /*animator*/, HumanoidBone /*bone*/) {
    Unbuilt();
    return nullptr;
}

// Takes the ragdoll controller as well as the animator, which sets it apart from the overload that
// looks up the same bone through the animator alone.
Ref<Collider> TrackedBodyReplacement::FindCollider(RagdollController& /*puppet*/, Animator& /*animator*/,
                                                   HumanoidBone /*bone*/) {
    Unbuilt();
    return nullptr;
}

void TrackedBodyReplacement::FindHitReactionColliders() {
    Unbuilt();
}

void TrackedBodyReplacement::FindHitReactionCollidersMobile(HitReactionIK& /*hitReaction*/, Animator& /*animator*/) {
    Unbuilt();
}

void TrackedBodyReplacement::ReplaceCollider(Ref<HitReactionIK> /*hitReaction*/, Ref<Collider> /*oldCollider*/,
                                             Ref<Collider> /*newCollider*/) {
    Unbuilt();
}

bool TrackedBodyReplacement::IsHumanoidBone(const Object& /*t*/, Animator& /*animator*/, HumanoidBone& humanoidBone) {
    Unbuilt();
    // The output is written even when the answer is false, so whatever the caller had stored there
    // is lost. Hips is also a real bone, so only the return value tells a miss from a match.
    humanoidBone = HumanoidBone::Hips;
    return false;
}

void TrackedBodyReplacement::MoveFlexes(Object& /*oldModel*/, Object& /*newModel*/) {
    Unbuilt();
}

void TrackedBodyReplacement::MoveHitPoints(Object& /*newModel*/) {
    Unbuilt();
}

void TrackedBodyReplacement::MoveHandAnchor(Object& /*oldModel*/, Animator& /*newAnimator*/,
                                            std::string_view /*anchorName*/, HumanoidBone /*handBone*/,
                                            std::string_view /*side*/) {
    Unbuilt();
}

}  // namespace qh
