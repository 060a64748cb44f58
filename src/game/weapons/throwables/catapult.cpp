/*
 * Keeps a list of the grabbable items inside a trigger volume and throws them in two phases.
 * Activate, run by a key or a caller, freezes the items as children of the catapult so that they
 * ride along with its animation. ThrowObjects then frees them and applies the impulse. Both phases
 * read the same list, which the trigger events fill and drain.
 */
#include "game/weapons/throwables/catapult.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/base/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/window/keys.h"
#include "game/hands/grabbable.h"

namespace qh {
namespace {

constexpr AnimatorId kFire = "Fire";
constexpr float kColliderReturnSecs = 0.15f;
constexpr float kSpreadShare = 0.05f;  ///< of the force, at random
// F is the desk's reach, which the simulator keeps to itself while it has the mouse; Z fires at a desk.
constexpr KeyCode kFireKeys[] = {KeyCode::F, KeyCode::Z};

}  // namespace

void Catapult::Describe(Type<Catapult>& type) {
    QH_FIELDS(type, direction, force);
    QH_METHODS(type, Activate, ThrowObjects);
}

void Catapult::OnStart() {
    anim = GetComponent<Animator>();
}

void Catapult::OnFrame() {
    if (std::ranges::any_of(kFireKeys, Keys::WentDown)) Activate();
}

void Catapult::OnTriggerEnter(Collider& other) {
    if (const Ref<Grabbable> item = other.GetObject().GetComponent<Grabbable>()) objectsToThrow.Add(item);
}

// An item with two colliders inside is listed twice, so it takes two exits to clear it.
void Catapult::OnTriggerExit(Collider& other) {
    if (const Ref<Grabbable> item = other.GetObject().GetComponent<Grabbable>()) objectsToThrow.RemoveFast(item);
}

void Catapult::Activate() {
    const FastList<Ref<Grabbable>> items = objectsToThrow;  // a handler may change the list
    for (const Ref<Grabbable> item : items) {
        if (!item) continue;
        item->GetObject().SetParent(GetObject());
        // A kinematic body ignores gravity and forces, so the item keeps its place on the moving
        // parent.
        if (const Ref<RigidBody> body = item->itemRB()) body->SetKinematic(true);
        if (const Ref<Collider> collider = item->GetComponent<Collider>()) collider->SetEnabled(false);
    }
    if (anim) anim->SetTrigger(kFire);
}

void Catapult::ThrowObjects() {
    const FastList<Ref<Grabbable>> items = objectsToThrow;  // a handler may change the list
    for (const Ref<Grabbable> item : items) {
        if (!item) continue;
        item->GetObject().SetParent(nullptr);
        // The collider comes back a moment after the release, which gives the item time to get
        // clear.
        item->ActivateCollider(kColliderReturnSecs);
        const Ref<RigidBody> body = item->itemRB();
        if (!body) continue;
        // This must come before AddForce, since a kinematic body would not take the impulse.
        body->SetKinematic(false);
        body->useGravity = true;
        // Normalizing leaves the strength to `force` alone: at 100, the push is 100 along
        // `direction` plus a random part of up to 5. The catapult's own rotation is not applied to
        // `direction`.
        body->AddForce(Normalized(direction) * force + Random::InsideUnitSphere() * force * kSpreadShare,
                       ForceMode::Impulse);
    }
}

}  // namespace qh
