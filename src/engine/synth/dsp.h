#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>

#include "engine/synth/recipe.h"

namespace qh::synth {

constexpr float kTurn = 2 * std::numbers::pi_v<float>;
constexpr float kSampleSecs = 1.0f / kSampleRate;

inline size_t ToSamples(float seconds) {
    return size_t(std::lround(double(seconds) * kSampleRate));
}

/// The factor that, applied every `interval` seconds, loses 60 dB in `seconds`.
inline float DecayFactor(float interval, float seconds) {
    return std::pow(0.001f, interval / seconds);
}

/// Scales the samples so that the largest is `peak`.
inline void Normalize(std::span<float> samples, float peak) {
    float largest = 1e-9f;
    for (const float sample : samples) largest = std::max(largest, std::abs(sample));
    for (float& sample : samples) sample *= peak / largest;
}

/// Rounds off the peaks, the more the higher `drive` is.
inline void Distort(std::span<float> samples, float drive) {
    if (drive <= 0) return;
    Normalize(samples, drive);
    for (float& sample : samples) sample = std::tanh(sample);
}

/// White noise in [-1, 1), the same on every machine.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed | 1) {}

    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(int32_t(state)) * 0x1p-31f;
    }

private:
    uint32_t state;
};

/// A two-pole state-variable filter, which stays stable while it is swept.
class Filter {
public:
    struct Output {
        float low, band, high;
    };

    void Tune(float frequency, float resonance) {
        gain = std::tan(kTurn / 2 * std::min(frequency * kSampleSecs, 0.49f));
        damping = 1 / resonance;
        scale = 1 / (1 + gain * (gain + damping));
    }

    Output Step(float input) {
        const float band = scale * (first + gain * (input - second));
        const float low = second + gain * band;
        first = 2 * band - first;
        second = 2 * low - second;
        return {low, damping * band, input - damping * band - low};
    }

private:
    float gain = 0, damping = 1, scale = 1;
    float first = 0, second = 0;
};

}  // namespace qh::synth
