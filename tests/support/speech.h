#pragma once

#include <span>
#include <vector>

#include "support/stage.h"

namespace qh {

/// One second of a sine, which loops without a seam: `Microphone::Simulate(Tone(440))`.
std::vector<float> Tone(int hertz, float amplitude = 0.3f);
/// The amplitude of that frequency in the samples.
float AmplitudeAt(int hertz, std::span<const float> samples);

/// Steps the stage, and gives what the sound device mixed for the left ear. Call Audio::OpenLoopback first. Nothing
/// is played between two calls, so what waited in a stream comes first.
std::vector<float> Listen(Stage& stage, float secs);

}  // namespace qh
