/*
 * Ties a hand to something that stays in place and lets go when the real hand strays too far.
 * AttachTo records the grip and locks the hand's model on, each frame then checks the distance
 * before the subclass moves anything, and DetachFrom undoes the tie and clears the state. On a
 * client whose own hand is not holding it, grabbed can be set while currentHand is null, so what
 * concerns the hand tests currentHand.
 */
#include "game/hands/handles/immobile_grabbable.h"

#include "game/avatar/avatar_base.h"
#include "game/hands/hand.h"
#include "game/hands/haptics_manager.h"

namespace qh {

void ImmobileGrabbable::Describe(Type<ImmobileGrabbable>& type) {
    QH_FIELDS(type.Base<Grabbable>(), poseLocks, handOffsets, breakDistance, useProceduralHaptics,
              useAccumulatedDeltaHaptics, hapticsGrab, hapticsRelease);
}

void ImmobileGrabbable::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    if (!grabbable) return;
    // Another player can take it from a hand here, whose model would then stay locked to it.
    if (currentAttachPoint != attachPoint) DropFromHand();
    currentAttachPoint = attachPoint;
    currentOwner = owner;
    currentHand = attachPoint.As<Hand>();
    grabbed = true;
    if (!currentHand) return;

    Hand& hand = *currentHand;
    const Ref<Object> grip = hand.handModelHandle;
    // Measured before the lock below pulls the model onto the handle. Stored in the hand's space,
    // the point then moves with the real hand and not with the model.
    handModelHandlePos = grip ? hand.GetObject().InverseTransformPoint(grip->Position()) : kZero;
    PlayOnHand(hapticsGrab);
    if (!poseLocks.isUnlocked()) hand.LockPoseableHand(GetObject(), handle, poseLocks, handOffsets, netView);
    EnableSync(true);
    if (useProceduralHaptics) HapticsManager::StartProceduralHaptics(hand.controller, useAccumulatedDeltaHaptics);
}

void ImmobileGrabbable::DetachFrom(Ref<AttachPoint> attachPoint) {
    if (currentHand) {
        // The running haptics stop first, then the release is played. All of this needs
        // currentHand, which is cleared at the end.
        HapticsManager::StopHaptics(currentHand->controller);
        PlayOnHand(hapticsRelease);
        if (!poseLocks.isUnlocked()) currentHand->UnlockPoseableHand();
    }
    if (IsMine() && currentOwner) SendNetworkAttach(false, GetThirdPersonAttachPoint(nullptr, attachPoint));
    currentAttachPoint = nullptr;
    currentOwner = nullptr;
    currentHand = nullptr;
    grabbed = false;
}

void ImmobileGrabbable::OnDisable() {
    DropFromHand();  // or the hand's model, which hangs from it, would go too
    Grabbable::OnDisable();
}

void ImmobileGrabbable::OnFrame() {
    // Comes first, so that a thing just dropped is no longer driven by the hand in the same frame.
    CheckDetach();
    UpdatePositionGrabbed();
}

void ImmobileGrabbable::CheckDetach() {
    if (!IsGrabbed()) return;
    const Vec3 grip = currentHand->GetObject().TransformPoint(handModelHandlePos);
    if (Distance(grip, handle ? handle->Position() : Position()) > breakDistance) DropFromHand();
}

void ImmobileGrabbable::UpdateHaptics(float distanceMoved) {
    if (currentHand) HapticsManager::UpdateHaptics(currentHand->controller, distanceMoved);
}

void ImmobileGrabbable::PlayOnHand(std::string_view haptics) const {
    if (currentHand) HapticsManager::PlayHaptics(haptics, currentHand->controller);
}

void ImmobileGrabbable::DropFromHand() const {
    if (currentHand) currentHand->DropCurrentItem();
}

Vec3 ImmobileGrabbable::HandPosition() const {
    // Needs a hand of this client: callers test IsGrabbed or CanMove first.
    return currentHand->Position();
}

void GrabbableHandle::Describe(Type<GrabbableHandle>& type) {
    QH_FIELDS(type.Base<ImmobileGrabbable>(), locked);
}

}  // namespace qh
