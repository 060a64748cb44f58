#pragma once

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_stream.h"
#include "engine/audio/mixer.h"
#include "engine/base/math/math.h"

namespace qh {

class DeviceVoice;

/// One clip or stream on its way to the listener: what sources and pooled emitters have in common.
///
/// It holds a voice of the device only while it is in earshot, and otherwise keeps the time by itself.
class Playback {
public:
    struct Settings {
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        bool spatial = false;
        bool reflections = false;
        Vec3 position;
        float nearDistance = 1.0f;      ///< Metres within which it has its full volume.
        float fallOffDistance = 25.0f;  ///< Metres from which it is silent.
        MixerGroup output;
    };

    Playback();
    ~Playback();

    /// Nothing is heard until the next Step, so a fade or a move in the same frame is in time.
    void Start(std::shared_ptr<AudioClip> newClip, float delaySecs = 0.0f);
    void Start(std::shared_ptr<AudioStream> newStream);
    void Stop();
    void SetPaused(bool paused);
    /// Also during the delay.
    bool IsPlaying() const { return state == State::Playing; }
    bool IsPaused() const { return state == State::Paused; }
    const std::shared_ptr<AudioClip>& Clip() const { return clip; }

    /// Seconds into the clip.
    float Seconds() const { return float(seconds); }
    void Seek(float toSecs);
    /// Until the clip ends or comes round, the delay included.
    float SecondsLeft(float pitch) const;
    /// As of the last step, after distance, mixer and master volume.
    float Gain() const { return gain; }

    /// With a `leader`, a playback that has just started begins at the leader's place.
    void Step(const Settings& settings, float secs, Playback* leader = nullptr);

private:
    enum class State { Stopped, Playing, Paused };

    void Advance(const Settings& settings, float secs);
    void Feed(float secs);
    void Sound(const Settings& settings, Playback* leader);
    void ReleaseVoice();

    State state = State::Stopped;
    std::shared_ptr<AudioClip> clip;
    std::shared_ptr<AudioStream> stream;
    std::unique_ptr<DeviceVoice> voice;  ///< After the clip, so that it lets go of it first.
    double seconds = 0.0;
    float delayLeft = 0.0f;
    float gain = 0.0f;
    bool isFresh = false;  ///< Started since the last step, so that step's time lies before it.
};

/// A volume on its way somewhere, in a straight line.
struct VolumeFade {
    /// Moves `volume` on, and gives true once it has arrived.
    bool Step(float& volume, float secs);

    float target = 0.0f;
    float secsLeft = 0.0f;
    float delayLeft = 0.0f;
};

}  // namespace qh
