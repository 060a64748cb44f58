/*
 * Turns hits on a body into a flinch while it lives and a push on its ragdoll once it is dead.
 * OnCreate gathers the model's joints, bodies and colliders and gives a kinematic body to
 * colliders without one; OnStart then ties the hit bones to their colliders and passes the solver
 * to the hit reaction. For a living body both Hit overloads lead to React, which tells the props
 * first and flinches only for a collider found among the hit points.
 */
#include "game/body/tracked/tracked_body_hits.h"

#include "engine/animation/animator.h"
#include "engine/animation/ik/hit_reaction_ik.h"
#include "engine/base/enum.h"
#include "engine/base/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/rigid_body.h"
#include "game/body/prop.h"

namespace qh {

TrackedBodyHits::HitPoint::HitPoint(const Animator& animator, HumanoidBone bone) {
    const Ref<Object> transform = animator.Bone(bone);
    if (!transform) {
        Log::Warning("[TrackedBodyHits] missing bone transform: {}", EnumName(bone));
        return;
    }
    collider = transform->GetComponent<Collider>();
    // The search goes through everything below the bone, so hips without a collider of their own
    // can end up with one from a thigh.
    if (!collider) collider = transform->GetComponentInChildren<Collider>(Inactive::Include);
    if (!collider) Log::Warning("[TrackedBodyHits] missing collider on bone: {}", EnumName(bone));
}

void TrackedBodyHits::Describe(Type<TrackedBodyHits>& type) {
    QH_FIELDS(type.Base<TrackedBody>(), props);
}

void TrackedBodyHits::OnCreate() {
    TrackedBody::OnCreate();
    if (!animator) return Log::Error("TrackedBodyHits: null animator");
    Object& model = animator->GetObject();

    // The first joint holds the ragdoll's root and keeps what it was authored with.
    const std::vector<Ref<SixAxisJoint>> joints = model.GetComponentsInChildren<SixAxisJoint>(Inactive::Include);
    for (size_t i = 1; i < joints.size(); ++i)
        joints[i]->slerpDrive = {.spring = 3.0f, .damper = 0.3f, .maxForce = 10.0f};

    // Taken before the loop below adds bodies to bare colliders, so this list holds only those the
    // model came with.
    rigidbodies = model.GetComponentsInChildren<RigidBody>(Inactive::Include);
    colliders = model.GetComponentsInChildren<Collider>(Inactive::Include);

    hitReaction = GetComponentInChildren<HitReactionIK>(Inactive::Include);
    if (hitReaction) {
        hitReaction->weight = 0.5f;
    } else {
        Log::Error("TrackedBodyHits: null hitReaction");
    }

    for (const Ref<Prop>& prop : props) {
        if (prop) prop->GetObject().SetLayer(Layer(ignoreRaycastLayer));
    }

    // Until the avatar puts them on their layer, nothing shoots them; each follows its bone as a kinematic body.
    animatedColliders = model.GetComponentsInChildren<Collider>(Inactive::Include);
    for (const Ref<Collider>& collider : animatedColliders) {
        Object& object = collider->GetObject();
        object.SetLayer(Layer(ignoreRaycastLayer));
        // A body on the direct parent counts as the collider's own. The test goes up one level
        // only, so a collider two levels below a body gets a kinematic one of its own.
        const bool hasBody =
            object.GetComponent<RigidBody>() || (object.Parent() && object.Parent()->GetComponent<RigidBody>());
        if (!hasBody) object.AddComponent<RigidBody>([](RigidBody& body) { body.SetKinematic(true); });
    }
}

void TrackedBodyHits::OnStart() {
    TrackedBody::OnStart();
    if (hitReaction) hitReaction->ik = ik;
    for (size_t i = 0; i < hitBones.size(); ++i) hitPoints[i] = HitPoint(*animator, hitBones[i]);
}

void TrackedBodyHits::Hit(Ref<Collider> hitCollider, Vec3 impactDir, Vec3 impactPos) {
    // A dead body hit without a collider passes on to React, which then does no more than tell the
    // props.
    if (!isAlive && hitCollider) {
        const Ref<RigidBody> body = hitCollider->GetObject().GetComponent<RigidBody>();
        // A velocity change ignores mass, so light and heavy parts gain the same speed. The
        // direction is not normalized here: length 1 adds a speed of 5, length 2 adds 10.
        if (body && !body->IsKinematic())
            body->AddForceAtPosition(5.0f * impactDir, impactPos, ForceMode::VelocityChange);
        return;
    }
    React(hitCollider, impactDir, impactPos);
}

void TrackedBodyHits::Hit(const RaycastHit& hit, const Ray& ray) {
    if (!isAlive) return;
    React(hit.collider, ray.direction, hit.point);
}

void TrackedBodyHits::React(Ref<Collider> hitCollider, Vec3 direction, Vec3 point) {
    // Indexing and holding a copy of the reference keep the loop valid even if OnHit changes the
    // list.
    for (size_t i = 0; i < props.size(); ++i) {
        if (const Ref<Prop> prop = props[i]) prop->OnHit();
    }
    if (!hitCollider || !hitReaction) return;
    const bool isHitPoint =
        std::ranges::any_of(hitPoints, [&](const HitPoint& point) { return point.collider == hitCollider; });
    if (!isHitPoint) return;
    // The height is dropped and a random part of at most 0.2 added, which turns a level unit
    // direction by up to about 11.5 degrees. For a hit from straight above only the random part is
    // left to give the direction.
    const Vec3 force = Normalized(Vec3(direction.x, 0.0f, direction.z) + 0.2f * Random::InsideUnitSphere());
    hitReaction->Hit(hitCollider, force, point);
}

void TrackedBodyHits::SetCollisionLayer(int layer) {
    // A layer out of range changes nothing; it is not clamped.
    if (layer < 0 || layer >= kLayerCount) return;
    for (const Ref<Collider>& collider : colliders) {
        if (collider) collider->GetObject().SetLayer(Layer(layer));
    }
}

}  // namespace qh
