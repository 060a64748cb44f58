#include "engine/synth/oscillator.h"

namespace qh::synth {
namespace {

// The modes of a small steel part, and of a wooden bar.
constexpr float kMetalModes[] = {1, 1.51f, 2.32f, 2.76f, 3.87f, 5.40f, 6.79f, 8.93f};
constexpr float kWoodModes[] = {1, 1.72f, 2.57f, 4.64f, 6.98f};

// Long enough for a string of 12 Hz.
constexpr size_t kStringSamples = 4096;

/// A saw whose jump is rounded over two samples, so that it does not alias.
float Saw(float phase, float step) {
    const float ramp = 2 * phase - 1;
    if (phase < step) return ramp + (1 - phase / step) * (1 - phase / step);
    if (phase > 1 - step) return ramp - (1 + (phase - 1) / step) * (1 + (phase - 1) / step);
    return ramp;
}

float StringPeriod(float pitch) {
    return std::clamp(kSampleRate / pitch, 4.0f, float(kStringSamples - 4));
}

}  // namespace

Oscillator::Oscillator(Source source, float pitch, float ringSecs, Noise& noise) : source(source), noise(noise) {
    if (source == Source::Metal) Strike(kMetalModes, ringSecs, 0.25f);
    if (source == Source::Wood) Strike(kWoodModes, ringSecs, 0.8f);
    if (source == Source::Pluck) Pluck(pitch);
}

float Oscillator::Next(float pitch) {
    const float step = std::min(pitch * kSampleSecs, 0.49f);
    phase += step;
    if (phase >= 1) phase -= 1;

    switch (source) {
        case Source::Noise: return noise.Next();
        case Source::Rumble: return level = 0.98f * level + 0.1f * noise.Next();
        case Source::Crackle: return NextPop(step);
        case Source::Sine: return std::sin(kTurn * phase);
        case Source::Triangle: return 1 - 4 * std::abs(phase - 0.5f);
        case Source::Saw: return Saw(phase, step);
        case Source::Square: return Saw(phase, step) - Saw(phase < 0.5f ? phase + 0.5f : phase - 0.5f, step);
        case Source::Whistle: return NextWhistle(pitch);
        case Source::Pluck: return NextString(pitch);
        case Source::Metal:
        case Source::Wood: return NextPartials(step);
    }
    return 0;
}

void Oscillator::Strike(std::span<const float> ratios, float ringSecs, float damping) {
    for (const float ratio : ratios) {
        // The envelope takes the lowest mode away; the higher ones go sooner.
        const float loss = DecayFactor(kSampleSecs * damping * (ratio - 1), ringSecs);
        const float detune = ratio == 1 ? 1 : 1 + 0.02f * noise.Next();
        partials.push_back({ratio * detune, (1 + 0.4f * noise.Next()) / std::sqrt(ratio), loss});
    }
}

void Oscillator::Pluck(float pitch) {
    // A triangle pulled near the bridge gives the body, and the noise is the fingernail.
    constexpr float kPulledAt = 0.15f;
    const size_t period = size_t(StringPeriod(pitch)) + 2;
    string.resize(kStringSamples);
    for (size_t i = 0; i < period; ++i) {
        const float along = float(i) / float(period);
        const float pull = std::min(along / kPulledAt, (1 - along) / (1 - kPulledAt));
        string[i] = pull - 0.5f + 0.3f * noise.Next();
    }
    stringHead = period;
}

float Oscillator::NextPop(float step) {
    if (std::abs(noise.Next()) < step) level = std::pow(std::abs(noise.Next()), 3.0f);
    level = level > 1e-5f ? level * 0.975f : 0;
    return level * noise.Next();
}

float Oscillator::NextWhistle(float pitch) {
    breath.Tune(pitch, 9);
    return std::sin(kTurn * phase) + 0.04f * std::sin(2 * kTurn * phase) + 0.9f * breath.Step(noise.Next()).band;
}

float Oscillator::NextString(float pitch) {
    // Averaging two neighbours dulls the string as it rings, and adds half a sample to its period.
    const float delay = StringPeriod(pitch) - 0.5f;
    const size_t whole = size_t(delay);
    const auto past = [&](size_t age) { return string[(stringHead + kStringSamples - age) % kStringSamples]; };
    const auto tap = [&](size_t age) { return std::lerp(past(age), past(age + 1), delay - float(whole)); };
    const float sample = 0.5f * (tap(whole) + tap(whole + 1));
    string[stringHead] = sample;
    stringHead = (stringHead + 1) % kStringSamples;
    return sample;
}

float Oscillator::NextPartials(float step) {
    float sum = 0;
    for (Partial& partial : partials) {
        if (step * partial.ratio >= 0.5f || partial.level < 1e-5f) continue;
        partial.phase += step * partial.ratio;
        if (partial.phase >= 1) partial.phase -= 1;
        partial.level *= partial.loss;
        sum += partial.level * std::sin(kTurn * partial.phase);
    }
    return sum;
}

}  // namespace qh::synth
