/*
 * Runs a small state machine over the controller's pins: each physics step adds to the time in the
 * current state and decides whether to leave it. A knock-out sets `balance` to zero, which drops
 * the pins while the joints go on flexing; getting up brings it back gradually. Enter is where the
 * state changes, so the timer and the colliders' friction change with it.
 */
#include "engine/animation/ragdoll/ragdoll_behaviour.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

namespace qh {
namespace {

constexpr PhysicsMaterial kSlippery{
    .dynamicFriction = 0.0f, .staticFriction = 0.0f, .frictionCombine = PhysicsMaterial::Combine::Minimum};

}  // namespace

void RagdollBehaviour::Describe(Type<RagdollBehaviour>& type) {
    QH_FIELDS(type, knockOutDistance, getUpDelay, maxGetUpSpeed, getUpSecs);
}

void RagdollBehaviour::OnCreate() {
    controller = GetComponent<RagdollController>();
}

void RagdollBehaviour::OnStart() {
    SetColliders(state == RagdollState::Unpinned);
}

void RagdollBehaviour::Unpin() {
    controller->balance = 0.0f;
    Enter(RagdollState::Unpinned);
}

void RagdollBehaviour::SetColliders(bool unpinned) {
    for (const Ref<Collider> collider : GetComponentsInChildren<Collider>()) {
        collider->material = unpinned ? PhysicsMaterial{} : kSlippery;
    }
}

void RagdollBehaviour::OnPhysicsStep() {
    // The list may hold a destroyed muscle until the controller's own step clears it, and GetUp
    // dereferences the first one.
    if (!controller || controller->Muscles().empty() || !controller->Muscles().front()) return;
    stateSecs += Time::Delta();
    switch (state) {
        case RagdollState::Pinned:
            if (IsKnockedOut()) Unpin();
            break;
        case RagdollState::Unpinned:
            if (stateSecs >= getUpDelay && controller->life == RagdollLife::Alive) GetUp();
            break;
        case RagdollState::GettingUp:
            // With 1.2 seconds to get up, 0.6 gives a balance of 0.5. A duration of zero goes
            // straight to 1 and is never divided by.
            controller->balance = stateSecs < getUpSecs ? stateSecs / getUpSecs : 1.0f;
            if (stateSecs >= getUpSecs) Enter(RagdollState::Pinned);
            break;
    }
}

void RagdollBehaviour::Enter(RagdollState next) {
    state = next;
    stateSecs = 0.0f;
    SetColliders(next == RagdollState::Unpinned);
}

// Hands and feet swing wide in any fight, and a muscle at full grip that lags is only being outrun by its animation.
bool RagdollBehaviour::IsKnockedOut() const {
    // Leans on the order of MuscleGroup: only Hips, Spine and Head count.
    return std::ranges::any_of(controller->Muscles(), [&](Ref<Muscle> muscle) {
        return muscle && muscle->target && muscle->group <= MuscleGroup::Head && muscle->Grip() < 1.0f &&
               Distance(muscle->Position(), muscle->target->Position()) > knockOutDistance;
    });
}

void RagdollBehaviour::GetUp() {
    const Muscle& hips = *controller->Muscles().front();
    // Leaves the state alone, so the next step tries again until the hips are slow enough.
    if (Length(hips.Body()->Velocity()) > maxGetUpSpeed) return;
    Object& root = *controller->targetRoot;
    // The pins pull towards the animated skeleton, so it must move to where the body lies before
    // they return, or they would drag the body back to where it fell.
    root.SetPosition(root.Position() + Flattened(hips.Position() - root.Position()));
    Enter(RagdollState::GettingUp);
}

}  // namespace qh
