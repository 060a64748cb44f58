#pragma once

#include <array>

#include "engine/base/math/geometry.h"
#include "game/body/tracked/tracked_body.h"

namespace qh {

class Collider;
class HitReactionIK;
class Prop;
class RigidBody;
struct RaycastHit;

/// Adds props, the ragdoll's bodies and colliders, hit points and hit reactions.
///
/// The ragdoll is the model's own: while the body lives its bodies are kinematic and follow the bones; at death the
/// networked layer lets them fall.
class TrackedBodyHits : public TrackedBody {
public:
    /// The collider of one humanoid bone that a hit reaction answers to.
    struct HitPoint {
        HitPoint() = default;
        /// Takes the collider on the bone, else the first one below it; warns when there is neither.
        HitPoint(const Animator& animator, HumanoidBone bone);

        Ref<Collider> collider;  ///< null when the bone has none
    };

    /// The hit bones, in the order of `hitPoints`.
    static constexpr std::array<HumanoidBone, 15> hitBones{
        HumanoidBone::Hips,          HumanoidBone::Spine,         HumanoidBone::Head,
        HumanoidBone::LeftUpperArm,  HumanoidBone::LeftLowerArm,  HumanoidBone::RightUpperArm,
        HumanoidBone::RightLowerArm, HumanoidBone::LeftUpperLeg,  HumanoidBone::LeftLowerLeg,
        HumanoidBone::LeftFoot,      HumanoidBone::RightUpperLeg, HumanoidBone::RightLowerLeg,
        HumanoidBone::RightFoot,     HumanoidBone::LeftHand,      HumanoidBone::RightHand};
    static constexpr int ignoreRaycastLayer = 2;

    static void Describe(Type<TrackedBodyHits>& type);

    /// For each damage the avatar takes while the body shows: a flinch when alive, a push on the dead.
    void Hit(Ref<Collider> hitCollider, Vec3 impactDir, Vec3 impactPos);
    /// The same for a ray that hit; living bodies only.
    void Hit(const RaycastHit& hit, const Ray& ray);
    /// Puts every collider of the model on the layer.
    void SetCollisionLayer(int layer);

    std::vector<Ref<Prop>> props;             ///< worn by the body
    std::vector<Ref<RigidBody>> rigidbodies;  ///< the ragdoll, as the body was created
    std::vector<Ref<Collider>> colliders;
    std::vector<Ref<Collider>> animatedColliders;
    std::array<HitPoint, 15> hitPoints;
    Ref<HitReactionIK> hitReaction;

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    /// Flinches when the collider is one of the hit points.
    void React(Ref<Collider> hitCollider, Vec3 direction, Vec3 point);
};

}  // namespace qh
