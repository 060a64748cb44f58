/*
 * Renders a recipe to samples and packs samples into a WAV file. Synthesize lets every layer add
 * to one mix, then passes that mix through distortion, echo, reverb and offset removal, each
 * working in place. The mix may grow past the recipe's length on the way and is cut back near the
 * end, after a loop has folded its overhang onto its start. One noise generator, seeded from name
 * and take, serves all layers in turn, so their order affects the result.
 */
#include "engine/synth/synth.h"

#include "engine/synth/dsp.h"
#include "engine/synth/layer.h"

namespace qh::synth {
namespace {

constexpr float kPeak = 0.9f;

// Unsigned arithmetic wraps, which the hash relies on. Takes shift its starting value, so they
// differ under one name, and renaming a sound changes its noise.
uint32_t Seed(std::string_view name, int take) {
    uint32_t hash = 2166136261u + 7919u * uint32_t(take);
    for (const char letter : name) hash = (hash ^ uint8_t(letter)) * 16777619u;
    return hash;
}

/// Repeats that grow duller, as off a far wall.
void AddEcho(std::vector<float>& mix, Space echo) {
    const size_t delay = ToSamples(echo.seconds);
    if (delay == 0 || echo.level <= 0) return;
    // The count of repeats until the echo has fallen by 60 dB: a level of 0.5 gives 9.97, cut to
    // 9, and the mix grows by nine delays.
    const float repeats = std::log(0.001f) / std::log(echo.level);
    mix.resize(mix.size() + delay * size_t(repeats));
    Filter air;
    air.Tune(1800, 0.6f);
    // Reads samples that already hold earlier echoes, so the loop must run forwards. Each repeat
    // passes the filter once more.
    for (size_t i = delay; i < mix.size(); ++i) mix[i] += echo.level * air.Step(mix[i - delay]).low;
}

/// Eight delay lines of unrelated lengths that feed one another.
void AddReverb(std::vector<float>& mix, Space room) {
    if (room.seconds <= 0 || room.level <= 0) return;
    struct Line {
        std::vector<float> samples;
        float loss = 0, dulled = 0;
    };
    std::vector<Line> lines;
    // Lengths in samples, from about 12.5 to 81 ms. Each line's loss follows from its length, so
    // that long and short ones die away together.
    for (const size_t length : {601, 887, 1259, 1627, 2053, 2579, 3169, 3877}) {
        lines.push_back({std::vector<float>(length), DecayFactor(float(length) * kSampleSecs, room.seconds)});
    }

    mix.resize(mix.size() + ToSamples(room.seconds));
    for (size_t i = 0; i < mix.size(); ++i) {
        float sum = 0;
        for (Line& line : lines) {
            // This slot was written one line length ago. All lines must be read before the next
            // loop overwrites them, since each needs the full sum.
            line.dulled += 0.45f * (line.loss * line.samples[i % line.samples.size()] - line.dulled);
            sum += line.dulled;
        }
        float sign = 1, wet = 0;
        for (Line& line : lines) {
            // Taking away twice the mean mixes the lines without changing their total energy. With
            // eight lines that is a quarter of the sum.
            line.samples[i % line.samples.size()] = mix[i] + line.dulled - 2 * sum / float(lines.size());
            wet += sign * line.dulled;
            sign = -sign;
        }
        // Comes last, so that the lines are fed the dry sample.
        mix[i] += 0.35f * room.level * wet;
    }
}

void RemoveOffset(std::vector<float>& mix) {
    Filter filter;
    filter.Tune(18, 0.7f);
    for (float& sample : mix) sample = filter.Step(sample).high;
}

/// What rings on past the end of a loop is heard over its start.
void FoldTail(std::vector<float>& mix, size_t length) {
    // The remainder wraps a tail longer than the loop as often as needed: with a length of 48000,
    // sample 100000 lands on 4000.
    for (size_t i = length; i < mix.size(); ++i) mix[i % length] += mix[i];
}

void FadeEnd(std::vector<float>& mix) {
    // Short sounds fade over their last fifth: half a second fades for 0.1 s, not 0.15 s.
    const size_t fade = std::min(ToSamples(0.15f), mix.size() / 5);
    for (size_t i = 0; i < fade; ++i) mix[mix.size() - 1 - i] *= float(i) / float(fade);
}

}  // namespace

std::vector<float> Synthesize(const Recipe& recipe, int take) {
    Noise noise(Seed(recipe.name, take));
    const size_t length = ToSamples(recipe.seconds);
    std::vector<float> mix(length);
    for (const Layer& layer : recipe.layers) {
        // Take 0 keeps the written pitch and draws no noise here.
        const float detune = take == 0 ? 1 : std::exp2(0.12f * noise.Next());
        MixLayer(recipe, layer, detune, noise, mix);
    }
    Distort(mix, recipe.drive);
    AddEcho(mix, recipe.echo);
    AddReverb(mix, recipe.reverb);
    RemoveOffset(mix);

    // Must precede the cut, which discards the tail. A loop gets no fade, as that would leave a
    // dip at its seam.
    if (recipe.loop) FoldTail(mix, length);
    mix.resize(length);
    if (!recipe.loop) FadeEnd(mix);
    // Folding and fading change the peak, so the level is set after them.
    Normalize(mix, kPeak);
    return mix;
}

std::string EncodeWav(std::span<const float> samples) {
    std::string bytes;
    // Writes the lowest byte first, as WAV requires: 48000 in four bytes is 80 BB 00 00.
    const auto put = [&](size_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += char(value >> (8 * i));
    };
    const size_t dataSize = 2 * samples.size();
    bytes += "RIFF";
    // The 36 counts the header bytes that follow this field, up to the samples.
    put(36 + dataSize, 4);
    bytes += "WAVEfmt ";
    put(16, 4);               // size of the format
    put(1, 2);                // plain samples
    put(1, 2);                // channels
    put(kSampleRate, 4);      // frames a second
    put(2 * kSampleRate, 4);  // bytes a second
    put(2, 2);                // bytes a frame
    put(16, 2);               // bits a sample
    bytes += "data";
    put(dataSize, 4);
    // A negative value wraps on conversion, and its low two bytes are the two's complement form:
    // -1 becomes FF FF.
    for (const float sample : samples) put(size_t(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767)), 2);
    return bytes;
}

}  // namespace qh::synth
