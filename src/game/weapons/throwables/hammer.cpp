/*
 * Runs one flow while the hammer is held and another once it is let go, with `pickedUp` pairing
 * the two.
 */
#include "game/weapons/throwables/hammer.h"

#include "game/flow/action_flow.h"

namespace qh {

void Hammer::Describe(Type<Hammer>& type) {
    QH_FIELDS(type.Base<Throwable>(), pickedUpActions, droppedActions);
}

void Hammer::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    if (droppedActions) droppedActions->StopActions();
    Throwable::AttachTo(owner, attachPoint);
    // A grab that did not take, or a further attach during the same hold, starts nothing.
    if (!currentAttachPoint || pickedUp) return;
    if (pickedUpActions) pickedUpActions->StartActions();
    pickedUp = true;
}

void Hammer::DetachFrom(Ref<AttachPoint> attachPoint) {
    Throwable::DetachFrom(attachPoint);
    // Reads and clears the flag together, so a repeated detach does not start the drop flow again.
    if (!std::exchange(pickedUp, false)) return;
    if (pickedUpActions) pickedUpActions->StopActions();
    if (droppedActions) droppedActions->StartActions();
}

}  // namespace qh
