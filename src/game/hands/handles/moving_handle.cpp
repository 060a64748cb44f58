/*
 * Holds what networked handles share. The owner of the view runs UpdateHeld or UpdateReleased each
 * frame, and sends the opening and closing sounds to all clients by a remote call. The loop for
 * moving needs no message, since it is worked out from how far a measure changed since the last
 * frame. Haptics, release and pickup are passed on to the secondary handle.
 */
#include "game/hands/handles/moving_handle.h"

#include "engine/net/net_view.h"

namespace qh {

Ref<AudioSource> SetUpSpeaker(Ref<Object> speaker) {
    if (!speaker) return nullptr;
    if (!speaker->GetComponent<SpatialAudioSource>()) speaker->AddComponent<SpatialAudioSource>();
    return speaker->GetComponent<AudioSource>();
}

void FollowLevel(AudioSource& source, float level, float volumeScale) {
    // At 60 frames a second this closes a sixth of the gap each frame. Pitch runs from 0.7 when
    // still to 1 at full level.
    const float t = Time::Delta() * 10.0f;
    source.volume = Lerp(source.volume, level * volumeScale, t);
    source.pitch = Lerp(source.pitch, 0.7f + 0.3f * level, t);
}

void MovingHandle::Describe(Type<MovingHandle>& type) {
    QH_FIELDS(type.Base<GrabbableHandle>(), secondaryHandle, autoReverse, completedActions, soundSpeaker, openedSound);
    type.Remote("OnHandlePlaySound", &MovingHandle::OnHandlePlaySound, Sender::Anyone);
}

void MovingHandle::OnCreate() {
    Grabbable::OnCreate();
    audioSource = SetUpSpeaker(soundSpeaker);
    if (!soundSpeaker) return;
    SpatialAudioSource& spatialSource = *soundSpeaker->GetComponent<SpatialAudioSource>();
    spatialSource.spatialize = true;
    spatialSource.reflections = false;
}

void MovingHandle::UpdatePositionGrabbed() {
    if (!IsMine()) return;
    // A handle with a secondary one counts as released when either hand lets go.
    CanMove() ? UpdateHeld() : UpdateReleased();
}

void MovingHandle::PlayHaptics(std::string_view haptics) {
    PlayOnHand(haptics);
    // Named with its class, the call skips the override, so two handles that refer to each other
    // do not call back and forth forever.
    if (secondaryHandle) secondaryHandle->GrabbableHandle::PlayHaptics(haptics);
}

void MovingHandle::DetachFromHandle() {
    DropFromHand();
    if (secondaryHandle) secondaryHandle->GrabbableHandle::DetachFromHandle();
}

void MovingHandle::EnableHandle(bool enable) {
    allowPickup = enable;
    if (secondaryHandle) secondaryHandle->allowPickup = enable;
}

void MovingHandle::PlaySound(State sound, Vec3 position, float volume) {
    netView->Call(&MovingHandle::OnHandlePlaySound, To::All, sound, position, volume);
}

void MovingHandle::OnHandlePlaySound(State sound, Vec3 position, float volume) {
    // The values come from any client, so an unknown state or a number that is not finite is
    // dropped.
    if (!IsEnumMember(sound) || !IsFinite(position) || !IsFinite(volume)) return;
    (sound == State::Opened ? openedSound : ClosingSound()).PlayAt(position, {.volume = volume});
}

void MovingHandle::UpdateMovementSound(SoundRef loop, Vec3 measure, float silentChange, float fullChange) {
    // Stored before the early return, so the next comparison is with the latest place.
    const Vec3 previous = std::exchange(lastMeasure, measure);
    if (!audioSource || !loop || Time::Delta() <= 0.0f) return;

    const float change = std::exchange(resetLastPosition, false) ? 0.0f : Distance(previous, measure);
    audioVolume = InverseLerp(silentChange, fullChange, change);
    FollowLevel(*audioSource, audioVolume);

    Object& speaker = audioSource->GetObject();
    const bool moving = audioVolume > 0.0f;
    // The speaker's active flag doubles as the record of whether the loop runs, so the clip starts
    // only when movement begins.
    if (moving == speaker.IsActiveSelf()) return;
    speaker.SetActive(moving);
    if (!moving) return;
    audioSource->clip = loop.Clip();
    audioSource->Play();
}

}  // namespace qh
