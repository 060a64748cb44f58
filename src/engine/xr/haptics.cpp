/*
 * Turns queued samples and steady buzzes into one strength per controller and frame. The functions
 * of `Haptics` work on a controller's `Channel`; `StepHaptics` then uses up real time from the
 * queue and the buzz, and hands the stronger of the two to the devices.
 */
#include "engine/xr/haptics.h"

#include <algorithm>
#include "engine/xr/internal/steps.h"

namespace qh {
namespace {

constexpr float kLongestBuzzSecs = 2.0f;

struct Channel {
    HapticSamples pending;
    float samplesDue = 0.0f;  // the fraction that the last frame left over
    Vibration buzz;
    float buzzSecsLeft = 0.0f;
};

std::array<Channel, kControllerCount> channels;

Channel& Of(Controller controller) {
    return channels.at(size_t(controller));
}

/// A runtime takes one strength a frame, so a frame is as strong as its strongest sample.
float PlaySamples(Channel& channel, float delta) {
    // At 72 frames a second, 4.44 samples fall due: 4 are played and 0.44 is carried over, so the
    // third frame plays 5. This runs for an empty queue too, so silence saves up no samples.
    channel.samplesDue += delta * Haptics::kSampleRate;
    const auto count = size_t(channel.samplesDue);
    channel.samplesDue -= float(count);
    HapticSamples& pending = channel.pending;
    if (pending.empty() || count == 0) return 0.0f;

    const auto end = pending.begin() + std::ptrdiff_t(std::min(count, pending.size()));
    const float peak = *std::max_element(pending.begin(), end) / 255.0f;
    pending.erase(pending.begin(), end);
    return peak;
}

}  // namespace

void StepHaptics(Devices& devices, float delta) {
    for (size_t i = 0; i < kControllerCount; ++i) {
        Channel& channel = channels[i];
        // Read before the time is taken off, so that a new buzz sounds for at least one frame,
        // however long that frame is.
        Vibration vibration = channel.buzzSecsLeft > 0.0f ? channel.buzz : Vibration();
        channel.buzzSecsLeft -= delta;
        vibration.amplitude = std::max(vibration.amplitude, PlaySamples(channel, delta));
        devices.Vibrate(Controller(i), vibration);
    }
}

namespace Haptics {

HapticSamples FromAudio(std::span<const float> interleaved, int channelCount, int sampleRate) {
    if (channelCount <= 0 || sampleRate <= 0) return {};
    const size_t frames = interleaved.size() / size_t(channelCount);
    const auto rate = size_t(sampleRate);
    // Rounded up, so that the last frame has a slot: 151 frames at 48000 Hz need 2 samples, and
    // frame 150 falls into sample 1.
    HapticSamples samples((frames * kSampleRate + rate - 1) / rate);
    for (size_t frame = 0; frame < frames; ++frame) {
        // `std::fmin` gives 1 for a NaN, which keeps the cast below within a byte.
        const float loudness = std::fmin(std::abs(interleaved[frame * size_t(channelCount)]), 1.0f);
        uint8_t& sample = samples[frame * kSampleRate / rate];
        sample = std::max(sample, uint8_t(loudness * 255.0f));
    }
    return samples;
}

void Preempt(Controller controller, const HapticSamples& samples) {
    Of(controller).pending = samples;
}

void Mix(Controller controller, const HapticSamples& samples) {
    HapticSamples& pending = Of(controller).pending;
    if (pending.size() < samples.size()) pending.resize(samples.size());
    // The sum is an `int`, so 200 and 100 are capped at 255 instead of wrapping round to 44.
    for (size_t i = 0; i < samples.size(); ++i) pending[i] = uint8_t(std::min(pending[i] + samples[i], 255));
}

void Clear(Controller controller) {
    Of(controller).pending.clear();
}

const HapticSamples& Pending(Controller controller) {
    return Of(controller).pending;
}

void Vibrate(Controller controller, float frequency, float amplitude) {
    Of(controller).buzz = {Clamp01(frequency), Clamp01(amplitude)};
    Of(controller).buzzSecsLeft = kLongestBuzzSecs;
}

}  // namespace Haptics

}  // namespace qh
