#pragma once

#include <cstdint>
#include <span>

#include "engine/base/math/math.h"

namespace qh {

class AudioClip;

/// The sound card, through OpenAL.
namespace AudioDevice {

bool IsOpen();
/// Whether the speakers were asked for, found or not.
bool UsesHardware();
/// Only while open.
void PlaceListener(Vec3 position, Quat rotation);
void FreeBuffer(uint32_t buffer);

/// Keeps the complaints of the system's sound libraries off stderr while it lives; we report failure in one line.
class Hush {
public:
    Hush();
    ~Hush();
    Hush(const Hush&) = delete;
    Hush& operator=(const Hush&) = delete;

private:
    int savedStderr;
};

}  // namespace AudioDevice

/// One of the device's sources, for as long as it sounds. Make one only while the device is open.
class DeviceVoice {
public:
    struct Mix {
        float gain = 1.0f;
        float pitch = 1.0f;
        float muffle = 0.0f;
        bool loop = false;
        bool spatial = false;
        bool reflections = false;
        Vec3 position;
    };

    DeviceVoice();
    ~DeviceVoice();
    DeviceVoice(const DeviceVoice&) = delete;
    DeviceVoice& operator=(const DeviceVoice&) = delete;

    /// False when the device had no source left.
    bool IsValid() const { return source != 0; }
    void Apply(const Mix& mix);

    void Play(const AudioClip& clip, float fromSecs);
    /// Starts on the very sample that `leader` has reached.
    void PlayInStep(const AudioClip& clip, DeviceVoice& leader);
    bool HasEnded() const;
    float Seconds() const;

    /// Appends mono samples to what a streaming voice plays.
    void Queue(std::span<const float> samples);
    /// How many of the queued samples have not been played yet.
    int Unplayed();

private:
    void Bind(const AudioClip& clip);
    int Get(int property) const;

    uint32_t source = 0;
    int queuedSamples = 0;
};

}  // namespace qh
