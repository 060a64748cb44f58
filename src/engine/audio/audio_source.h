#pragma once

#include "engine/audio/playback.h"
#include "engine/scene/component.h"

namespace qh {

/// The ears. Put one on the player's head.
class AudioListener : public Component {
private:
    void OnEnable() override;
    void OnDisable() override;
};

/// Beside an AudioSource, decides whether it is heard from its place, and adds the reflections of nearby walls.
class SpatialAudioSource : public Component {
public:
    static void Describe(Type<SpatialAudioSource>& type);

    bool spatialize = true;
    bool reflections = true;
};

/// Plays a clip or a stream from its object. Disabling it, or deactivating the object, stops it.
class AudioSource : public Component {
public:
    static void Describe(Type<AudioSource>& type);
    /// The engine's frame step.
    static void StepAll(float secs);

    /// Plays the stream if there is one, else the clip from its start; a paused source goes on instead.
    void Play(float delaySecs = 0.0f);
    /// Plays the clip from the very place that `other` has reached in its own.
    void PlayInStepWith(AudioSource& other);
    void Pause() { playback.SetPaused(true); }
    void Stop() { playback.Stop(); }
    /// Also during the delay, but not while paused.
    bool IsPlaying() const { return playback.IsPlaying(); }

    /// Seconds into the clip; 0 while stopped. Set it after Play.
    float PlaybackTime() const { return playback.Seconds(); }
    void SetPlaybackTime(float secs) { playback.Seek(secs); }
    /// How loud it reached the listener in the last frame, from 0 to 1.
    float Gain() const { return playback.Gain(); }

    std::shared_ptr<AudioClip> clip;
    std::shared_ptr<AudioStream> stream;  ///< Plays on enable.
    MixerGroup output;
    float volume = 1.0f;
    float pitch = 1.0f;
    float nearDistance = 1.0f;      ///< Metres within which it has its full volume.
    float fallOffDistance = 25.0f;  ///< Metres from which it is silent.
    bool spatial = true;            ///< Otherwise it is heard flat, wherever it is.
    bool loop = false;
    bool mute = false;
    bool bypassReverb = false;
    bool playOnEnable = false;

protected:
    void OnEnable() override;
    void OnDisable() override;
    virtual void Step(float secs);

private:
    Playback playback;
    Ref<AudioSource> leader;  ///< Until the first step after PlayInStepWith.
};

}  // namespace qh
