/*
 * Turns strikes and shots on one ragdoll bone into splinters and, when they are strong enough,
 * into the removal of its muscle. A strike only records the break, which the next physics step
 * carries out, while a shot that uses up the health removes the muscle at once. The controller's
 * removal event then marks the bone as removed, which makes it ignore further hits.
 */
#include "game/ai/skeletons/skeleton_bone.h"

#include "engine/animation/ragdoll/muscle.h"
#include "engine/animation/ragdoll/ragdoll_controller.h"
#include "engine/base/math/random.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "game/ai/skeletons/skeleton_manager.h"
#include "game/weapons/damage/damage_params.h"

namespace qh {

void SkeletonBone::Describe(Type<SkeletonBone>& type) {
    type.Base<Damageable>();
}

Ref<Muscle> SkeletonBone::muscle() const {
    return GetComponent<Muscle>();
}

void SkeletonBone::OnStart() {
    Damageable::OnStart();
    body = GetComponent<RigidBody>();
    controller = GetComponentInParent<RagdollController>();
    if (!controller) return Log::Error("[SkeletonBone] {} has no ragdoll controller above it", Name());
    if (!muscle()) return Log::Error("[SkeletonBone] {} has no muscle", Name());
    controller->OnMuscleRemoved.Subscribe(this, &SkeletonBone::OnMuscleRemoved);
}

void SkeletonBone::OnDestroy() {
    Damageable::OnDestroy();
}

void SkeletonBone::Splinter(Vec3 at, Vec3 facing, int count) const {
    if (const Ref<SkeletonManager> manager = SkeletonManager::Instance()) manager->Splinter(at, facing, count);
}

void SkeletonBone::ProcessCollision(const Collision& collision, float impulse, float damageMlp, bool /*isStay*/) {
    const float strength = impulse * damageMlp;
    // An impulse of 3 with a multiplier of 0.5 gives 1.5, which only splinters; a multiplier of
    // 1.5 gives 4.5, which also breaks the bone. The contact list must not be empty, as its first
    // point is read next.
    if (removed || strength < 1.0f || collision.Contacts().empty()) return;
    const Vec3 at = collision.Contacts().front().point;
    Splinter(at, -collision.relativeVelocity, 5);
    if (strength < 4.0f) return;
    destroy = true;
    destroyAt = at;
    destroyDir = collision.relativeVelocity;
    const Ref<Muscle> own = muscle();
    if (own && own->group == MuscleGroup::Head) destroyAll = true;
}

void SkeletonBone::OnPhysicsStep() {
    if (!destroy || !controller || controller->Muscles().empty()) return;
    destroy = false;
    const Ref<Muscle> own = muscle();
    // The first muscle stands for the whole skeleton, so a broken head takes everything with it; a
    // bone that no longer has a muscle falls back to the same one.
    controller->RemoveMuscle(destroyAll || !own ? controller->Muscles().front() : own);
    Splinter(destroyAt, -destroyDir, 25);
}

bool SkeletonBone::OnDamaged(DamageParams& dmg) {
    if (!Damageable::OnDamaged(dmg) || removed) return false;
    const Ref<Muscle> own = muscle();
    if (!own) return false;
    const float push = DamageTypeMethods::Has(dmg.type, EDamageType::Explosive) ? 750.0f : 1750.0f;
    own->Hit(15.0f, dmg.bulletVector * push, dmg.hitPoint);
    if (health <= 0.0f && controller) {
        controller->RemoveMuscle(own);
        Splinter(dmg.hitPoint, -dmg.bulletVector, 25);
    }
    return true;
}

void SkeletonBone::OnMuscleRemoved(Muscle& removedMuscle) {
    // Every bone of the ragdoll subscribes to the same controller event, so the losses of others
    // are passed over.
    if (&removedMuscle != muscle().Get()) return;
    removed = true;
    if (body) {
        body->drag = 0.3f;
        body->angularDrag = 0.5f;
    }
    // The loose bone lies about for a while, and the random delay keeps bones that broke together
    // from vanishing together.
    Destroy(&GetObject(), Random::Range(5.0f, 7.0f));
}

}  // namespace qh
