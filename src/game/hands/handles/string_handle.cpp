/*
 * Passes the grabbing and letting go of a string on to its bow. Init must come first; until then
 * grabs work without telling a bow.
 */
#include "game/hands/handles/string_handle.h"

#include "game/hands/hand.h"
#include "game/weapons/guns/bow.h"

namespace qh {

void StringHandle::OnCreate() {
    Grabbable::OnCreate();
    poseLocks.lockMode = IKLockMode::AvatarRelative;
}

void StringHandle::Init(Bow& owningBow) {
    bow = owningBow;
}

void StringHandle::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    ImmobileGrabbable::AttachTo(owner, attachPoint);
    if (bow) bow->StringHandledGrabbed(*this, attachPoint);
}

void StringHandle::DetachFrom(Ref<AttachPoint> attachPoint) {
    ImmobileGrabbable::DetachFrom(attachPoint);
    if (bow) bow->StringHandleReleased();
}

void StringHandle::ReleaseFromHand() {
    if (!currentHand) return;
    // The pose is undone before the drop, while `currentHand` is known to be set.
    currentHand->UnlockPoseableHand();
    currentHand->ResetHandPose();
    DropFromHand();
}

}  // namespace qh
