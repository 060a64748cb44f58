/*
 * Offers one way to record from either an OpenAL capture device or a simulated one that counts
 * samples by the clock. Open picks the kind at the moment it is called, so a microphone opened
 * before the speakers were asked for stays simulated. With both kinds, Start begins the flow, Read
 * consumes it and Stop throws away the rest.
 */
#include "engine/audio/microphone.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/audio/audio.h"
#include "engine/audio/internal/device.h"
#include "engine/base/text/log.h"
#include "engine/scene/time.h"

namespace qh {
namespace {

constexpr int kKeptSamples = Audio::kSampleRate / 2;

std::vector<float> simulatedSound;
bool permitted = true;

class SimulatedMicrophone final : public Microphone {
public:
    void Start() override {
        // A second Start keeps the place, so unread samples are not lost.
        if (!next) next = Now();
    }

    void Stop() override { next.reset(); }

    int Available() override {
        if (!next) return 0;
        // A late reader is moved up to the newest half second: after a full second without
        // reading, the older half is skipped.
        next = std::max(*next, Now() - kKeptSamples);
        return int(Now() - *next);
    }

    int Read(std::span<float> samples) override {
        const int count = std::min(Available(), int(samples.size()));
        if (simulatedSound.empty()) {
            // Silence, as a headless run hears: no sample to look up.
            std::ranges::fill(samples.first(count), 0.0f);
            *next += count;
            return count;
        }
        // The place in the sound follows the clock and not the start of recording: with 1,000
        // samples, number 2,500 is entry 500.
        for (float& sample : samples.first(count)) sample = simulatedSound[(*next)++ % simulatedSound.size()];
        return count;
    }

private:
    static int64_t Now() { return std::llround(Time::PreciseReal() * Audio::kSampleRate); }

    std::optional<int64_t> next;  ///< The number of the first unread sample, while started.
};

class DeviceMicrophone final : public Microphone {
public:
    explicit DeviceMicrophone(ALCdevice* device) : device(device) {}
    ~DeviceMicrophone() override { alcCaptureCloseDevice(device); }

    void Start() override { alcCaptureStart(device); }

    void Stop() override {
        alcCaptureStop(device);
        // The device still holds what it captured before the stop. Reading it out keeps old sound
        // from turning up after the next Start.
        std::vector<float> unread(Available());
        Read(unread);
    }

    int Available() override {
        ALCint count = 0;
        alcGetIntegerv(device, ALC_CAPTURE_SAMPLES, 1, &count);
        return count;
    }

    int Read(std::span<float> samples) override {
        // Asking OpenAL for more than it has is an error that delivers nothing, hence the limit.
        const int count = std::min(Available(), int(samples.size()));
        if (count > 0) alcCaptureSamples(device, samples.data(), count);
        return count;
    }

private:
    ALCdevice* device;
};

ALCdevice* OpenCapture(const std::string& name) {
    const AudioDevice::Hush hush;
    // Null means the system's default. The last argument is the size of the device's own store,
    // which is what limits how late a reader may be.
    return alcCaptureOpenDevice(name.empty() ? nullptr : name.c_str(), Audio::kSampleRate, AL_FORMAT_MONO_FLOAT32,
                                kKeptSamples);
}

}  // namespace

std::vector<std::string> Microphone::Devices() {
    if (!AudioDevice::UsesHardware()) return {"Simulated microphone"};
    const AudioDevice::Hush hush;
    std::vector<std::string> names;
    const char* name = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    // The names lie one after another, each ended by a zero byte, and an empty one ends the list.
    // Stepping by the length plus 1 lands on the next name.
    for (; name && *name; name += std::strlen(name) + 1) names.emplace_back(name);
    return names;
}

std::unique_ptr<Microphone> Microphone::Open(const std::string& device) {
    if (!AudioDevice::UsesHardware()) return std::make_unique<SimulatedMicrophone>();
    if (ALCdevice* opened = OpenCapture(device)) return std::make_unique<DeviceMicrophone>(opened);

    static bool warned = false;
    if (!std::exchange(warned, true)) Log::Warning("No microphone was found: the others will not hear you.");
    return nullptr;
}

void Microphone::Simulate(std::vector<float> samples) {
    simulatedSound = std::move(samples);
}

bool Microphone::HasPermission() {
    return permitted;
}

void Microphone::RequestPermission() {
    if (!permitted) Log::Warning("Allow the game to use the microphone, or the others will not hear you.");
}

void Microphone::SimulatePermission(bool granted) {
    permitted = granted;
}

}  // namespace qh
