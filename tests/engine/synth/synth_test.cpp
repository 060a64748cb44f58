/*
 * Builds sounds from small JSON recipes and measures the samples. `Parse` wraps a recipe into a
 * file with one sound, `Synthesize` turns it into samples, and the helpers cut out a stretch of
 * them and take its loudness or its strength at one frequency. The tests cover pitch and timing,
 * repeatability, the seam of a loop and the messages for wrong recipes.
 */
#include "engine/synth/synth.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <complex>
#include <numbers>

namespace qh::synth {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

Recipe Parse(std::string_view recipe, bool looping = false) {
    return ReadRecipes(fmt::format(R"({{"sounds": {{"test": {{"looping": {}, "recipe": {}}}}}}})", looping, recipe))
        .at(0);
}

// Returns a view into `samples`, which must outlive it. Both times are in seconds and must lie
// within the sound, since `subspan` does not check.
std::span<const float> Between(const std::vector<float>& samples, double from, double to) {
    return std::span(samples).subspan(size_t(from * kSampleRate), size_t((to - from) * kSampleRate));
}

// Root mean square; an empty stretch would divide 0 by 0 and give NaN.
double Loudness(std::span<const float> samples) {
    double energy = 0;
    for (const float sample : samples) energy += sample * sample;
    return std::sqrt(energy / double(samples.size()));
}

// Correlates the samples with a turning unit vector, so the phase of the sound does not matter.
// The sum grows with the number of samples, so compare results over equally long stretches only.
double StrengthAt(std::span<const float> samples, double frequency) {
    std::complex<double> sum;
    for (size_t i = 0; i < samples.size(); ++i) {
        sum += std::polar(1.0, 2 * std::numbers::pi * frequency * double(i) / kSampleRate) * double(samples[i]);
    }
    return std::abs(sum);
}

TEST(Synth, EveryPitchedSourcePlaysItsNotesInTuneAndOnTime) {
    for (const char* source : {"sine", "triangle", "saw", "square", "whistle", "pluck", "metal", "wood"}) {
        SCOPED_TRACE(source);
        // At 60 beats a minute the two beats last 2 s, and the rest `-` fills the time until C#5
        // starts at 1 s.
        const std::vector<float> samples = Synthesize(Parse(fmt::format(
            R"({{"tempo": 60, "beats": 2, "layers": [{{"source": "{}", "decay": 0.7, "notes": "A4:0.5 - C#5:1"}}]}})",
            source)));
        ASSERT_EQ(samples.size(), 2u * kSampleRate);
        for (const auto& [start, pitch] : {std::pair(0.0, 440.0), std::pair(1.0, 554.37)}) {
            const auto note = Between(samples, start, start + 0.4);
            // For A4 the neighbours tried are 442.2 and about 437.8 Hz, so a note that is 0.5% off
            // fails.
            EXPECT_GT(StrengthAt(note, pitch), StrengthAt(note, pitch * 1.005));
            EXPECT_GT(StrengthAt(note, pitch), StrengthAt(note, pitch / 1.005));
            EXPECT_GT(Loudness(note), 0.05);
        }
        EXPECT_LT(Loudness(Between(samples, 0.8, 0.99)), 0.001);
    }
}

TEST(Synth, TakesDifferButEachIsAlwaysTheSame) {
    const Recipe recipe = Parse(R"({"seconds": 0.2, "layers": [{"source": "noise", "decay": 0.1, "lowpass": 900}]})");
    EXPECT_EQ(Synthesize(recipe, 1), Synthesize(recipe, 1));
    EXPECT_NE(Synthesize(recipe, 0), Synthesize(recipe, 1));
}

TEST(Synth, ALoopHasNoClickAndNoDipAtItsSeam) {
    const std::vector<float> samples =
        Synthesize(Parse(R"({"seconds": 2, "layers": [{"source": "noise", "lowpass": 500}]})", true));
    // In a loop the last sample is followed by the first, so a gap between them would be heard as
    // a click.
    EXPECT_NEAR(samples.front(), samples.back(), 0.05f);
    const double middle = Loudness(Between(samples, 0.7, 1.7));
    for (const double start : {0.0, 0.2, 1.8}) {
        EXPECT_NEAR(Loudness(Between(samples, start, start + 0.19)) / middle, 1.0, 0.2);
    }
}

TEST(Synth, AMistakeNamesItsPath) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"source": "noise", "lowpas": 1})", "layers/0/lowpas: unknown field"},
        {R"({"source": "organ"})", "layers/0/source"},
        {R"({"source": "sine"})", "layers/0/pitch"},
        {R"({"source": "noise", "lowpass": [100, 0]})", "layers/0/lowpass"},
        {R"({"source": "noise", "vibrato": 3})", "layers/0/vibrato"},
        {R"({"source": "pluck", "decay": 1, "notes": "A4 H2"})", "'H2' is no note"},
        {R"({"source": "pluck", "decay": 1, "notes": "A4:0"})", "has no length"}};
    for (const auto& mistake : cases) {
        EXPECT_THAT([&] { Parse(fmt::format(R"({{"layers": [{}]}})", mistake.first)); },
                    ThrowsMessage<std::runtime_error>(HasSubstr(mistake.second)));
    }
}

}  // namespace
}  // namespace qh::synth
