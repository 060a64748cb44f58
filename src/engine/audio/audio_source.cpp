/*
 * Keeps lists of the enabled listeners and sources, and hands each source's settings to its
 * Playback once a frame. Changes to the public fields of a playing source are therefore passed on
 * at its next step. A source that joins another holds it as `leader` for a single step, in which
 * it takes over the other's place.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio.h"
#include "engine/scene/types/type.h"

namespace qh {
namespace {

// Both hold the enabled ones, in the order of their enabling.
std::vector<AudioListener*> listeners;
std::vector<AudioSource*> sources;

}  // namespace

Ref<Object> Audio::Listener() {
    // When the newest listener is disabled, the one enabled before it takes over again.
    return listeners.empty() ? nullptr : &listeners.back()->GetObject();
}

void AudioListener::OnEnable() {
    listeners.push_back(this);
}

void AudioListener::OnDisable() {
    std::erase(listeners, this);
}

void SpatialAudioSource::Describe(Type<SpatialAudioSource>& type) {
    QH_FIELDS(type, spatialize, reflections);
}

void AudioSource::Describe(Type<AudioSource>& type) {
    QH_FIELDS(type, clip, output, volume, pitch, nearDistance, fallOffDistance, spatial, loop, mute, bypassReverb,
              playOnEnable);
}

void AudioSource::StepAll(float secs) {
    // Those who join a leader go last, when it has reached its place for this frame.
    for (AudioSource* source : sources) {
        if (!source->leader) source->Step(secs);
    }
    for (AudioSource* source : sources) {
        if (source->leader) source->Step(secs);
    }
}

void AudioSource::Play(float delaySecs) {
    // Not IsActiveAndEnabled: another component may call from its create hook, before our enable.
    if (!IsEnabled() || !GetObject().IsActive()) return;
    // A plain Play ends a join that has not been carried out yet.
    leader = nullptr;
    // Only the same clip goes on; if `clip` was changed during the pause, the new one starts
    // instead.
    if (playback.IsPaused() && playback.Clip() == clip) return playback.SetPaused(false);
    // A stream ignores the delay.
    if (stream) return playback.Start(stream);
    playback.Start(clip, delaySecs);
}

void AudioSource::PlayInStepWith(AudioSource& other) {
    // Without this, a paused source would resume and not start afresh.
    Stop();
    Play();
    // Set after Play, which clears it. Joining itself would have no place to copy, so it just
    // plays from the start.
    if (&other != this) leader = other;
}

void AudioSource::OnEnable() {
    sources.push_back(this);
    // Another component may have started it before this hook; a second Play would start it over.
    if (!IsPlaying() && (playOnEnable || stream)) Play();
}

void AudioSource::OnDisable() {
    std::erase(sources, this);
    Stop();
}

void AudioSource::Step(float secs) {
    // Taken even when nothing plays, so an old join cannot affect a later start.
    const Ref<AudioSource> joined = std::exchange(leader, nullptr);
    if (!IsPlaying()) return;
    const SpatialAudioSource* const placing = GetComponent<SpatialAudioSource>().Get();
    // Muting only silences: the clip runs on and keeps its place. A SpatialAudioSource beside it
    // overrules `spatial`, and without one there are no reflections.
    playback.Step({.volume = mute ? 0.0f : volume,
                   .pitch = pitch,
                   .loop = loop,
                   .spatial = placing ? placing->spatialize : spatial,
                   .reflections = placing && placing->reflections && !bypassReverb,
                   .position = Position(),
                   .nearDistance = nearDistance,
                   .fallOffDistance = fallOffDistance,
                   .output = output},
                  secs, joined ? &joined->playback : nullptr);
}

}  // namespace qh
