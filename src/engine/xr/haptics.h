#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/xr/controllers.h"

namespace qh {

/// A vibration as intensities from 0 to 255, `Haptics::kSampleRate` a second.
using HapticSamples = std::vector<uint8_t>;

/// Each controller has one channel of samples, which plays by itself on real time.
namespace Haptics {

inline constexpr int kSampleRate = 320;

/// The loudness of a waveform's first channel. `interleaved` runs from -1 to 1.
HapticSamples FromAudio(std::span<const float> interleaved, int channels, int sampleRate);

/// Replaces what the channel has yet to play.
void Preempt(Controller controller, const HapticSamples& samples);
/// Adds to what the channel has yet to play.
void Mix(Controller controller, const HapticSamples& samples);
void Clear(Controller controller);
const HapticSamples& Pending(Controller controller);

/// A steady buzz beside the channel, both numbers from 0 to 1. It lasts until the next call, or two seconds.
void Vibrate(Controller controller, float frequency, float amplitude);

}  // namespace Haptics

}  // namespace qh
