/*
 * Turns a hand's pull into distanceMoved along a track and eases the object after it. PulledHandle
 * supplies the steps, which run in a set order while held: start the grab flows, measure, ease,
 * bump at a stop, then set lastFrameValid so that the release is noticed. SlidingHandle completes
 * once pulled far enough, then opens the rest of the way or glides back. ReloadHandle completes
 * when pulled fully out and brought back. A release before that lets the handle slide home if
 * autoReverse is set.
 */
#include "game/hands/handles/pulled_handle.h"

#include "game/flow/optional_flow.h"

namespace qh {
namespace {

constexpr float kAudibleFraction = 0.05f;  ///< less of a pull closes silently
// The fence trigger is on below this share of the pull, and off from there on.
constexpr float kFenceFraction = 0.4f;

}  // namespace

void PulledHandle::Describe(Type<PulledHandle>& type) {
    QH_FIELDS(type.Base<MovingHandle>(), slidingDirection, distanceToSlide, autoReverseSpeed, hapticsLimitBump,
              fenceTrigger, onResetActions, oneTimeGrabbedActions, resetOneTimeOnEnable, slideSound, closedSound);
}

void PulledHandle::OnEnable() {
    Grabbable::OnEnable();
    if (resetOneTimeOnEnable) onGrabbedActionsStarted = false;
}

void PulledHandle::OnFrame() {
    ImmobileGrabbable::OnFrame();
    // Runs on every client, whether held or not, and hears movement from the change of place
    // alone.
    UpdateSlidingSound();
}

void PulledHandle::UpdateSlidingSound() {
    UpdateMovementSound(slideSound, Place(), 0.05f * Time::Delta(), 3.0f * Time::Delta());
}

void PulledHandle::SetFenceTrigger(bool enable) {
    if (fenceTrigger) fenceTrigger->GetObject().SetActive(enable);
}

void PulledHandle::ResetState(State state) {
    // Set on every client before the owner check, because the jump reaches the others too.
    resetLastPosition = true;
    if (!IsMine()) return;
    const bool closed = state == State::Closed;
    PutAt(closed ? startingPosition : FinalPosition());
    SetFenceTrigger(closed);
    EnableHandle(closed);
}

void PulledHandle::StartGrabFlows(void (*start)(Ref<ActionFlow>)) {
    if (oneTimeGrabbedActions && !std::exchange(onGrabbedActionsStarted, true)) start(oneTimeGrabbedActions);
    // Grabbing a handle that had completed counts as its reset. The flows may release the handle,
    // so callers test CanMove again.
    if (std::exchange(completed, false)) start(onResetActions);
}

bool PulledHandle::Measure(Vec3 offset, bool backwards) {
    const float pull = backwards ? 0.0f : Length(offset);
    // With a track of 0.3, a pull of 0.35 is cut to 0.3 and reported as at the stop. A backward
    // pull gives 0 and is at the stop as well.
    distanceMoved = std::min(pull, distanceToSlide);
    if (Fraction() > kAudibleFraction) allowLimitBumpSound = true;
    SetFenceTrigger(Fraction() < kFenceFraction);
    return backwards || pull > distanceToSlide;
}

void PulledHandle::BumpAtStop(bool atStop) {
    // Bumps once at each stop and is armed again only between the two ends. The sound also needs a
    // pull past the audible share, so pushing against a closed handle is felt but not heard.
    if (atStop && !playedLimitBump) {
        playedLimitBump = true;
        PlayHaptics(hapticsLimitBump);
        if (allowLimitBumpSound)
            PlaySound(distanceMoved < 0.1f ? State::Closed : State::Opened, Position(), audioVolume);
    } else if (!Approximately(distanceMoved, 0.0f) && !Approximately(distanceMoved, distanceToSlide)) {
        playedLimitBump = false;
    }
}

void PulledHandle::EaseTo(Vec3 offset) {
    // At 60 frames a second this covers half of the remaining way each frame, so the object trails
    // the hand slightly.
    PutAt(Lerp(Place(), startingPosition + offset, Time::Delta() * 30.0f));
}

void PulledHandle::MarkCompleted() {
    DetachFromHandle();
    allowLimitBumpSound = false;
    // Cleared so that NoteRelease does not take the drop for an early release.
    lastFrameValid = false;
    completed = true;
}

bool PulledHandle::NoteRelease() {
    allowLimitBumpSound = false;
    // True only in the first frame after a held one, and not after completion. The exchange clears
    // the flag in either case.
    if (!std::exchange(lastFrameValid, false) || completed) return false;
    // One hand of a pair may still be holding on, so both are made to let go.
    DetachFromHandle();
    resetLastPosition = true;
    lastValidDistance = distanceMoved;
    return true;
}

void PulledHandle::SlideBack() {
    if (!autoReverse || distanceMoved <= 0.0f) return;
    // EaseTo covers only part of this step: at 60 frames a second the handle returns at half of
    // autoReverseSpeed.
    const Vec3 offset = Place() - startingPosition - slidingDirection * Time::Delta() * autoReverseSpeed;
    EaseTo(offset);
    distanceMoved = Length(offset);
    SetFenceTrigger(Fraction() < kFenceFraction);
    // An offset pointing against the sliding direction has passed the start, so the handle is put
    // exactly there.
    if (Dot(offset, slidingDirection) >= 0.0f) return;
    PutAt(startingPosition);
    SoundClosing(audioVolume);
}

void PulledHandle::SoundClosing(float volume) {
    if (lastValidDistance > kAudibleFraction * distanceToSlide) PlaySound(State::Closed, Position(), volume);
    // Ends the return, since SlideBack does nothing at zero.
    distanceMoved = 0.0f;
}

void SlidingHandle::Describe(Type<SlidingHandle>& type) {
    QH_FIELDS(type.Base<PulledHandle>(), distanceToOpen, autoOpenSpeed, glow, onGrabReleased, autoReset, autoResetSpeed,
              autoResetFinishedSound);
}

void SlidingHandle::OnCreate() {
    MovingHandle::OnCreate();
    startingPosition = Position();
    // Turned into world space once, to match startingPosition.
    slidingDirection = GetObject().TransformDirection(slidingDirection);
    if (secondaryHandle) secondaryHandle->breakDistance = breakDistance;
}

void SlidingHandle::LockHandles(bool lock) {
    locked = lock;
    if (secondaryHandle) secondaryHandle->locked = lock;
    if (glow) glow->SetActive(!lock);
}

void SlidingHandle::EnablePlunger(bool enable) {
    LockHandles(!enable);
    if (enable) return;
    // A disabled plunger is parked three quarters of the way out and stays there while locked. The
    // distance is recorded so that SlideBack can bring it home after unlocking.
    distanceMoved = 0.75f * Distance(startingPosition, FinalPosition());
    PutAt(MoveTowards(startingPosition, FinalPosition(), distanceMoved));
}

bool SlidingHandle::MeasurePull() {
    const Vec3 offset = HandPosition() - startingPosition;
    // Along (0, 0, 1), an offset of (0.1, 0, 0.2) keeps only 0.2, so sideways motion does not
    // count as pull.
    const bool atStop = Measure(offset * glm::abs(slidingDirection), Dot(offset, slidingDirection) < 0.0f);
    UpdateHaptics(distanceMoved);
    if (secondaryHandle) secondaryHandle->UpdateHaptics(distanceMoved);
    return atStop;
}

void SlidingHandle::UpdateHeld() {
    StartGrabFlows(OptionalFlow::Restart);
    if (!CanMove()) return;  // a flow may have taken it away
    const bool atStop = MeasurePull();
    EaseTo(slidingDirection * distanceMoved);
    BumpAtStop(atStop);
    lastFrameValid = true;
    // The smaller limit counts, as distanceMoved cannot pass distanceToSlide and a larger
    // distanceToOpen would never be reached.
    if (distanceMoved >= std::min(distanceToOpen, distanceToSlide)) Complete();
}

void SlidingHandle::Complete() {
    MarkCompleted();
    EnableHandle(false);
    OptionalFlow::Restart(completedActions);
    isAutoReseting = autoReset;
}

void SlidingHandle::UpdateReleased() {
    if (NoteRelease()) OptionalFlow::Restart(onGrabReleased);
    if (completed) return isAutoReseting ? GlideBack() : OpenFully();
    if (!locked) SlideBack();
}

void SlidingHandle::GlideBack() {
    PutAt(MoveTowards(Place(), startingPosition, autoResetSpeed * Time::Delta()));
    if (Distance(Place(), startingPosition) > 0.0001f) return;
    PlaySound(State::Closed, Position(), audioVolume);
    distanceMoved = lastValidDistance = 0.0f;
    // Cleared here because the ResetState of PulledHandle does not touch them. That call allows
    // pickup again.
    isAutoReseting = completed = false;
    ResetState(State::Closed);
    autoResetFinishedSound.PlayAt(Position());
    OptionalFlow::Restart(onResetActions);
}

void SlidingHandle::OpenFully() {
    if (distanceMoved >= distanceToSlide) return;
    const Vec3 offset = Place() - startingPosition + slidingDirection * Time::Delta() * autoOpenSpeed;
    EaseTo(offset);
    distanceMoved = std::min(Length(offset), distanceToSlide);
    // The minimum above yields distanceToSlide itself, so the exact comparison holds. The next
    // frame returns at the top, and the sound plays once.
    if (distanceMoved == distanceToSlide) PlaySound(State::Opened, Position(), audioVolume);
}

void ReloadHandle::OnCreate() {
    MovingHandle::OnCreate();
    startingPosition = Place();
    // A unit direction makes the dot product in UpdateHeld a true distance.
    slidingDirection = Normalized(slidingDirection);
}

void ReloadHandle::UpdateHeld() {
    StartGrabFlows(OptionalFlow::Start);
    if (!CanMove()) return;
    const Ref<Object> parent = GetObject().Parent();
    // Measured in the parent's space, so that moving the parent and the hand together is no pull.
    const Vec3 hand = parent ? parent->InverseTransformPoint(HandPosition()) : HandPosition();
    const float pull = Dot(hand - startingPosition, slidingDirection);
    const bool atStop = Measure(slidingDirection * pull, pull < 0.0f);
    // Remembers that the far end was passed. With a track of 0.08, a pull of 0.09 sets it, and the
    // stroke completes once the hand is back at or behind the start.
    pulled = pulled || pull > distanceToSlide;
    EaseTo(slidingDirection * distanceMoved);
    BumpAtStop(atStop);
    lastFrameValid = true;
    if (!pulled || distanceMoved > 0.0f) return;

    pulled = false;  // each stroke must be a whole one
    MarkCompleted();
    if (!completedActions) return;
    Log::Info("[SlidingHandle] sliding handle opened! Starting actions: {}", completedActions->Name());
    completedActions->StartActions();
}

void ReloadHandle::UpdateReleased() {
    NoteRelease();
    // A completed stroke ended with the hand back at the start, so only an unfinished one has to
    // slide home.
    if (!completed) SlideBack();
}

}  // namespace qh
