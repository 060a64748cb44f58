/*
 * Carries one clip or stream through time and sets its loudness step by step. Step moves the time
 * on with Advance, then Sound works out the gain and takes or gives up a device voice, and Feed
 * passes on a stream's samples. While a clip has a voice, that is its clock; without one, Advance
 * counts in `seconds`, from which a later voice starts. Dropping the voice is therefore how Seek
 * and SetPaused take effect.
 */
#include "engine/audio/playback.h"

#include "engine/audio/audio.h"
#include "engine/audio/internal/device.h"
#include "engine/scene/object.h"

namespace qh {
namespace {

float UsablePitch(float pitch) {
    return IsFinite(pitch) ? Clamp(pitch, 0.05f, 8.0f) : 1.0f;
}

/// Halves with each doubling of the distance, and is bent down to reach 0 at the fall-off distance.
float DistanceGain(const Playback::Settings& settings) {
    if (!settings.spatial) return 1.0f;
    const Ref<Object> listener = Audio::Listener();
    const float distance = Distance(settings.position, listener ? listener->Position() : kZero);
    // Written negated, so that a distance that is not a number is silent too.
    if (!(distance < settings.fallOffDistance)) return 0.0f;
    if (distance <= settings.nearDistance) return 1.0f;
    const float outwards = InverseLerp(settings.nearDistance, settings.fallOffDistance, distance);
    // With 1 m near and 25 m fall-off, 13 m lies halfway: 1 / 13 * (1 - 0.0625) gives about 0.072.
    return settings.nearDistance / distance * (1.0f - Square(Square(outwards)));
}

}  // namespace

Playback::Playback() = default;
Playback::~Playback() = default;

void Playback::Start(std::shared_ptr<AudioClip> newClip, float delaySecs) {
    Stop();
    if (!newClip || newClip->IsEmpty()) return;
    clip = std::move(newClip);
    delayLeft = std::max(delaySecs, 0.0f);
    state = State::Playing;
    isFresh = true;
}

void Playback::Start(std::shared_ptr<AudioStream> newStream) {
    Stop();
    stream = std::move(newStream);
    state = State::Playing;
}

void Playback::Stop() {
    ReleaseVoice();
    if (stream) stream->Clear();
    state = State::Stopped;
    clip = nullptr;
    stream = nullptr;
    seconds = 0.0;
    delayLeft = gain = 0.0f;
}

void Playback::SetPaused(bool paused) {
    if (state == State::Stopped || paused == IsPaused()) return;
    state = paused ? State::Paused : State::Playing;
    // Step returns early while paused and would leave the last gain standing.
    gain = 0.0f;
    ReleaseVoice();
}

void Playback::Seek(float toSecs) {
    if (!clip || !IsFinite(toSecs)) return;
    seconds = Clamp(toSecs, 0.0f, clip->Length());
    ReleaseVoice();
}

float Playback::SecondsLeft(float pitch) const {
    // Pitch shortens the clip but not the delay: 1 s of delay and 6 s left at pitch 2 make 4 s.
    return clip ? delayLeft + (clip->Length() - Seconds()) / UsablePitch(pitch) : 0.0f;
}

void Playback::Step(const Settings& settings, float secs, Playback* leader) {
    if (!IsPlaying()) return;
    if (!std::exchange(isFresh, false) && clip) Advance(settings, secs);
    if (leader && clip && leader->IsPlaying()) seconds = std::fmod(leader->seconds, clip->Length());
    if (clip && !settings.loop && seconds >= clip->Length()) return Stop();
    if (delayLeft > 0.0f) return;

    Sound(settings, leader);
    if (stream) Feed(secs);
}

void Playback::Advance(const Settings& settings, float secs) {
    if (delayLeft > 0.0f) {
        delayLeft = std::max(delayLeft - secs, 0.0f);
    } else if (voice) {
        // An ended voice counts as the full length, at which Step stops the playback; a loop is
        // wrapped to 0 below and gets a new voice.
        seconds = voice->HasEnded() ? clip->Length() : voice->Seconds();
        if (voice->HasEnded()) ReleaseVoice();
    } else {
        seconds += secs * UsablePitch(settings.pitch);
    }
    if (settings.loop) seconds = std::fmod(seconds, clip->Length());
}

void Playback::Feed(float secs) {
    std::vector<float>& waiting = stream->waiting;
    if (voice) {
        voice->Queue(waiting);
        waiting.clear();
        stream->onDevice = voice->Unplayed();
        return;
    }
    // Here `seconds` carries the fraction of a sample over to the next frame.
    seconds += secs;
    // If the product is 735.4, 735 samples are dropped and the time of the other 0.4 stays in
    // `seconds`.
    const size_t heard = size_t(seconds * Audio::kSampleRate);
    seconds -= double(heard) / Audio::kSampleRate;
    waiting.erase(waiting.begin(), waiting.begin() + std::min(heard, waiting.size()));
}

void Playback::Sound(const Settings& settings, Playback* leader) {
    const float distanceGain = DistanceGain(settings);
    const Mixer::Effect mixer = Mixer::EffectOf(settings.output);
    // Set before the return below, so that Gain() is kept up without a voice as well.
    gain = Clamp01(settings.volume) * distanceGain * mixer.gain * Audio::MasterVolume();
    if (!AudioDevice::IsOpen() || distanceGain == 0.0f) return ReleaseVoice();

    const bool isNew = !voice;
    if (isNew) voice = std::make_unique<DeviceVoice>();
    if (!voice->IsValid()) return ReleaseVoice();
    voice->Apply({gain, UsablePitch(settings.pitch), mixer.muffle, settings.loop && clip, settings.spatial,
                  settings.reflections, settings.position});
    if (!isNew || !clip) return;
    if (leader && leader->voice) return voice->PlayInStep(*clip, *leader->voice);
    voice->Play(*clip, Seconds());
}

void Playback::ReleaseVoice() {
    voice = nullptr;
    if (stream) stream->onDevice = 0;
}

bool VolumeFade::Step(float& volume, float secs) {
    if (delayLeft > 0.0f) {
        delayLeft -= secs;
        return false;
    }
    // The share is taken of the time left, which keeps the line straight: from 1 to 0 in 1 s,
    // steps of 0.25 s give 0.75, then a third less, 0.5. The comparison also keeps a fade of 0 s
    // from dividing by zero.
    volume = secs >= secsLeft ? target : Lerp(volume, target, secs / secsLeft);
    secsLeft -= secs;
    return secsLeft <= 0.0f;
}

}  // namespace qh
