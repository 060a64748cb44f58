/*
 * Swings a gate about its hinge by turning the length of a straight pull into a share of the fully
 * opened rotation. While held, the pull sets the hinge directly. Past the share given by
 * autoOpenAngles the handle completes and UpdateReleased swings the gate open, while an earlier
 * release swings it shut if autoReverse is set. The hinge has its own network view, so whoever
 * drives the handle has to own that too.
 */
#include "game/hands/handles/gate_handle.h"

#include "engine/net/net_view.h"
#include "game/flow/optional_flow.h"

namespace qh {

void GateHandle::Describe(Type<GateHandle>& type) {
    QH_FIELDS(type.Base<SlidingHandle>(), autoOpenAngles, fullyOpenedAngles);
}

void GateHandle::OnCreate() {
    SlidingHandle::OnCreate();
    handle = GetObject().Find("gate_pivot/handle");
    gatePivot = GetObject().Find("gate_pivot");
    if (!gatePivot) {
        Log::Error("[GateHandle] {} has no child \"gate_pivot\"", Name());
        return SetEnabled(false);
    }
    pivotView = gatePivot->GetComponent<NetView>();
    startingRotation = gatePivot->LocalRotation();
    startingForward = gatePivot->Forward();
}

void GateHandle::TakeHinge(std::string_view marker) {
    // Nothing to do without a view, or when this client already owns it.
    if (!pivotView || pivotView->IsMine()) return;
    if (pivotView->ownership == Ownership::TakeOver) {
        pivotView->TakeOver();
    } else {
        Log::Error("[GateHandle] {}: the hinge's view is not set to TakeOver{}", Name(), marker);
    }
}

bool GateHandle::RequestOwnership() {
    const bool requested = Grabbable::RequestOwnership();
    TakeHinge();
    return requested;
}

void GateHandle::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    ImmobileGrabbable::AttachTo(owner, attachPoint);
    if (attachPoint && IsMine()) TakeHinge();
}

void GateHandle::ResetState(State state) {
    // Each client clears its own state, but only the owner poses the gate. With distanceMoved at
    // zero, UpdateReleased leaves a gate that was reset to opened where it is.
    completed = false;
    resetLastPosition = true;
    distanceMoved = 0.0f;
    if (!IsMine() || !gatePivot) return;
    TakeHinge(" (2)");
    gatePivot->SetLocalRotation(state == State::Closed ? startingRotation : Euler(fullyOpenedAngles));
    SetFenceTrigger(state == State::Closed);
}

void GateHandle::UpdateHeld() {
    StartGrabFlows(OptionalFlow::Start);
    if (!CanMove()) return;
    const bool atStop = MeasurePull();
    gatePivot->SetLocalRotation(Lerp(startingRotation, Euler(fullyOpenedAngles), Fraction()));
    BumpAtStop(atStop);
    lastFrameValid = true;
    // Only the y angles count: with 15 of 65 degrees the gate completes at about 23% of the pull.
    if (Fraction() < std::abs(autoOpenAngles.y / fullyOpenedAngles.y)) return;
    Log::Info("\tCOMPLETED");
    Complete();
}

void GateHandle::UpdateReleased() {
    NoteRelease();
    const float opening = Angle(gatePivot->Forward(), startingForward);
    if (completed) {
        // Swing eases and never quite arrives, so 98% is enough: with 65 degrees it stops at 63.7.
        if (opening < 0.98f * Length(fullyOpenedAngles)) Swing(Euler(fullyOpenedAngles), 1.0f);
        return;
    }
    if (!autoReverse || distanceMoved <= 0.0f) return;
    Swing(startingRotation, 2.5f);
    // Below a tenth of a degree the hinge snaps to its start, and SoundClosing zeroes
    // distanceMoved, which ends the return.
    if (opening >= 0.1f) return;
    gatePivot->SetLocalRotation(startingRotation);
    SoundClosing(0.2f);
}

void GateHandle::Swing(Quat target, float rate) {
    SetFenceTrigger(Angle(gatePivot->Forward(), startingForward) < 10.0f);
    gatePivot->SetLocalRotation(Lerp(gatePivot->LocalRotation(), target, Time::Delta() * rate));
}

void GateHandle::UpdateSlidingSound() {
    // Scaled by the frame time, these are speeds: silent below 0.05 degrees a second, full at 40.
    UpdateMovementSound(slideSound, EulerAngles(gatePivot->LocalRotation()), 0.05f * Time::Delta(),
                        40.0f * Time::Delta());
}

}  // namespace qh
