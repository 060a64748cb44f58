#pragma once

#include "engine/animation/humanoid.h"
#include "engine/scene/layers.h"
#include "game/body/tracked/tracked_body_melee.h"

namespace qh {

class Animator;
class Collider;
class HitReactionIK;
class RagdollController;
class RigidBody;
class SixAxisJoint;

/// Puts another humanoid model under a living body: the ragdoll, the bone chains, the hit colliders and the hand
/// anchors move across by the names of the bones, and the new model takes over the animator's controller.
class TrackedBodyReplacement : public TrackedBodyMelee {
public:
    static void Describe(Type<TrackedBodyReplacement>& type) { type.Base<TrackedBodyMelee>(); }

    static constexpr Layer playerLayer = Layer::Player;  ///< the new model's objects without a collider
    static constexpr Layer ragdollLayer = Layer::Flesh;  ///< and those with one

    /// Replaces the model by a copy of the template, and destroys the old one.
    void UpdateFBX(const Object& newCharacter);
    /// Carries everything over from the old model to a new one already placed under the body.
    void ReplaceModel(Animator& oldAnimator, Animator& newAnimator);

    void CopyRagdollToTarget(Animator& oldAnimator, Animator& newAnimator);
    static void CopyRigidbody(const RigidBody& r, Object& target);
    static void CopyCollider(const Collider* c, Object& target);
    static void CopyJoint(const SixAxisJoint& joint, Ref<RigidBody> connectedBody, Object& target);

    /// Depth first; a direct child must also have a parent of that name.
    static Ref<Object> FindDeepChild(Object& parent, std::string_view name, std::string_view parentName);
    static Ref<Object> FindDeepChild(Object& parent, std::string_view name);

    /// The collider on the animator's object named like the transform.
    static Ref<Collider> FindCollider(Animator& animator, const Object& colliderTransform);
    static Ref<Collider> FindCollider(Animator& animator, HumanoidBone bone);
    /// The collider of the first muscle that drives that bone, or failing that one of its children's.
    static Ref<Collider> FindCollider(RagdollController& puppet, Animator& animator, HumanoidBone bone);

    void FindHitReactionColliders();
    static void FindHitReactionCollidersMobile(HitReactionIK& hitReaction, Animator& animator);
    /// Everywhere the body refers to the old collider, and destroys it.
    void ReplaceCollider(Ref<HitReactionIK> hitReaction, Ref<Collider> oldCollider, Ref<Collider> newCollider);

    /// False, and the hips, when the transform is none of the animator's bones.
    static bool IsHumanoidBone(const Object& t, Animator& animator, HumanoidBone& humanoidBone);

private:
    /// Carries the solvers, flinches and eyes on the old model across, and points the body at the new one.
    void AdoptModel(Object& oldModel, Animator& newAnimator);
    void MoveFlexes(Object& oldModel, Object& newModel);
    void MoveHitPoints(Object& oldModel, Object& newModel);
    static void MoveHandAnchor(Object& oldModel, Animator& newAnimator, std::string_view anchorName,
                               HumanoidBone handBone, std::string_view noBone, std::string_view noAnchor);
};

}  // namespace qh
