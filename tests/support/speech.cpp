/*
 * Makes test tones, measures how strongly one frequency sounds in given samples, and records the
 * mixer's output while a Stage steps frame by frame.
 */
#include "support/speech.h"

#include <complex>
#include <numbers>

#include "engine/audio/audio.h"

namespace qh {
namespace {

double PhaseAt(int hertz, size_t sample) {
    return 2.0 * std::numbers::pi * hertz * double(sample) / Audio::kSampleRate;
}

}  // namespace

std::vector<float> Tone(int hertz, float amplitude) {
    std::vector<float> samples(Audio::kSampleRate);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = amplitude * float(std::sin(PhaseAt(hertz, i)));
    return samples;
}

float AmplitudeAt(int hertz, std::span<const float> samples) {
    std::complex<double> sum;
    for (size_t i = 0; i < samples.size(); ++i) sum += double(samples[i]) * std::polar(1.0, PhaseAt(hertz, i));
    // A sine of amplitude A over whole periods sums to A * n / 2, hence the doubling. Empty input
    // gives NaN.
    return float(2.0 * std::abs(sum) / double(samples.size()));
}

std::vector<float> Listen(Stage& stage, float secs) {
    std::vector<float> heard;
    for (int frame = 1; frame <= RoundToInt(secs / Time::kFrameStep); ++frame) {
        stage.Step();
        // Sized from the total due by this frame less what has been heard, so rounding errors do
        // not add up over the frames.
        std::vector<Vec2> mixed(RoundToInt(float(frame) * Time::kFrameStep * Audio::kSampleRate) - heard.size());
        Audio::RenderLoopback(mixed);
        for (const Vec2 ears : mixed) heard.push_back(ears.x);
    }
    return heard;
}

}  // namespace qh
