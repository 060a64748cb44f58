/*
 * Renders a layer of a recipe into samples and adds them to the mix. MixLayer first lists the
 * soundings, from the notes through Tune or else from Repeats, and Sound then renders each: an
 * oscillator feeds the filters of a Tone, and an envelope with slow modulations sets the level.
 * One Noise generator is shared by these steps, so the number and order of draws are part of the
 * result; an extra draw changes the random values after it.
 */
#include "engine/synth/layer.h"

#include <array>
#include <utility>

#include "engine/synth/oscillator.h"

namespace qh::synth {
namespace {

// Pitch, filters and level change once in this many samples.
constexpr size_t kBlock = 8;
// A steady layer of a loop fades into its own start over this long.
constexpr float kSeamSecs = 0.5f;

constexpr size_t kFormants = 3;
constexpr std::array<float, kFormants> kFormantLevels = {1, 0.7f, 0.35f};

/// The resonances of a man's mouth, in Hz.
std::array<float, kFormants> Formants(char vowel) {
    switch (vowel) {
        case 'a': return {730, 1090, 2440};
        case 'e': return {530, 1840, 2480};
        case 'i': return {270, 2290, 3010};
        case 'o': return {480, 800, 2410};
        default: return {300, 870, 2240};
    }
}

// The points are spread evenly over progress 0 to 1 and joined by equal ratios: {200, 800} gives
// 400 halfway. They must be above zero, since their ratio is taken. Past 1 the last point holds.
float SweepAt(const Sweep& sweep, float progress) {
    if (sweep.empty()) return 0;
    const float position = std::min(progress, 1.0f) * float(sweep.size() - 1);
    const size_t index = size_t(position);
    if (index + 1 == sweep.size()) return sweep.back();
    return sweep[index] * std::pow(sweep[index + 1] / sweep[index], position - float(index));
}

/// A smooth random line in [-1, 1].
class Drift {
public:
    explicit Drift(Noise& noise) : noise(noise), from(noise.Next()), to(noise.Next()) {}

    float Advance(float turns) {
        // Each whole turn makes the old target the new start, so the line has no jump; one step
        // may span several turns.
        for (phase += turns; phase >= 1; phase -= 1) from = std::exchange(to, noise.Next());
        return std::lerp(from, to, phase * phase * (3 - 2 * phase));
    }

private:
    Noise& noise;
    float from, to, phase = 0;
};

/// The filters of one sounding, one after another.
class Tone {
public:
    explicit Tone(const Layer& layer) : layer(layer) {
        for (const char vowel : layer.vowels) {
            // The vowels "ai" give the first formant the sweep {730, 270}, so the voice glides
            // between them.
            for (size_t i = 0; i < kFormants; ++i) formantSweeps[i].push_back(Formants(vowel)[i]);
        }
    }

    void Tune(float progress, float shift) {
        if (!layer.lowpass.empty()) low.Tune(SweepAt(layer.lowpass, progress) * shift, layer.resonance);
        if (!layer.bandpass.empty()) band.Tune(SweepAt(layer.bandpass, progress) * shift, layer.resonance);
        if (!layer.highpass.empty()) high.Tune(SweepAt(layer.highpass, progress) * shift, 0.7f);
        if (layer.vowels.empty()) return;
        // The formants take no shift, so they stay in place while the pitch wanders.
        for (size_t i = 0; i < kFormants; ++i) formants[i].Tune(SweepAt(formantSweeps[i], progress), 7);
    }

    float Step(float sample) {
        if (!layer.vowels.empty()) sample = Speak(sample);
        if (!layer.lowpass.empty()) sample = low.Step(sample).low;
        if (!layer.bandpass.empty()) sample = band.Step(sample).band;
        if (!layer.highpass.empty()) sample = high.Step(sample).high;
        return sample;
    }

private:
    float Speak(float sample) {
        float sum = 0.05f * sample;
        for (size_t i = 0; i < kFormants; ++i) sum += kFormantLevels[i] * formants[i].Step(sample).band;
        return sum;
    }

    const Layer& layer;
    Filter low, band, high;
    std::array<Filter, kFormants> formants;
    std::array<Sweep, kFormants> formantSweeps;
};

/// One time that a layer sounds.
struct Sounding {
    float start = 0;  ///< seconds
    float hold = 0;   ///< seconds
    float gain = 1;
    float detune = 1;
    float note = 0;       ///< Hz; 0 follows the layer's pitch
    float slideFrom = 0;  ///< Hz
};

float Length(const Recipe& recipe, const Layer& layer, const Sounding& sounding) {
    if (layer.decay > 0) return layer.attack + sounding.hold + layer.decay;
    // A steady layer of a 4 s loop lasts 4.5 s, the extra half second being the seam; below 0.5 s
    // the seam is as long as the loop.
    return recipe.loop ? recipe.seconds + std::min(kSeamSecs, recipe.seconds) : recipe.seconds;
}

float Envelope(const Recipe& recipe, const Layer& layer, const Sounding& sounding, float time) {
    if (layer.decay == 0 && recipe.loop) {
        const float edge = std::min(time, Length(recipe, layer, sounding) - time);
        // An equal-power fade: midway through the seam both ends stand at the root of 0.5, about
        // 0.71, and their squares add up to 1.
        return std::sqrt(std::clamp(edge / std::min(kSeamSecs, recipe.seconds), 0.0f, 1.0f));
    }
    if (time < layer.attack) return time / layer.attack;
    const float falling = time - layer.attack - sounding.hold;
    // Reaches 0.001 as the decay ends, which is where Length cuts the sounding off.
    return layer.decay > 0 && falling > 0 ? DecayFactor(falling, layer.decay) : 1;
}

float Pitch(const Layer& layer, const Sounding& sounding, float time, float progress) {
    if (sounding.note == 0) return SweepAt(layer.pitch, progress) * sounding.detune;
    // Testing the time first also keeps a slide of 0 out of the division below.
    if (time >= layer.slide || sounding.slideFrom == 0) return sounding.note;
    return sounding.slideFrom * std::pow(sounding.note / sounding.slideFrom, time / layer.slide);
}

std::vector<float> Sound(const Recipe& recipe, const Layer& layer, const Sounding& sounding, Noise& noise) {
    const float length = Length(recipe, layer, sounding);
    const float sweepSecs = layer.sweep > 0 ? layer.sweep : length;
    Oscillator oscillator(layer.source, Pitch(layer, sounding, 0, 0), length, noise);
    Tone tone(layer);
    Drift wander(noise), flutter(noise);

    std::vector<float> samples(ToSamples(length));
    float level = 0;
    for (size_t first = 0; first < samples.size(); first += kBlock) {
        constexpr float kBlockSecs = kBlock * kSampleSecs;
        const float time = float(first) * kSampleSecs;
        const float shift = std::exp2(layer.wander.depth * wander.Advance(layer.wander.rate * kBlockSecs) / 12);
        const float vibrato = std::exp2(layer.vibrato.depth * std::sin(kTurn * layer.vibrato.rate * time) / 12);
        const float pitch = Pitch(layer, sounding, time, time / sweepSecs) * shift * vibrato;
        tone.Tune(time / sweepSecs, shift * sounding.detune);

        // Aims at the envelope's value at the block's end and ramps there from the last level,
        // which starts at 0, so that the level has no steps between blocks.
        float target = Envelope(recipe, layer, sounding, time + kBlockSecs);
        target *= 1 - layer.tremolo.depth * 0.5f * (1 - std::cos(kTurn * layer.tremolo.rate * time));
        target *= 1 - layer.flutter.depth * 0.5f * (1 + flutter.Advance(layer.flutter.rate * kBlockSecs));
        const float rise = (target - level) / kBlock;
        for (size_t i = first; i < std::min(first + kBlock, samples.size()); ++i) {
            level += rise;
            samples[i] = level * tone.Step(oscillator.Next(pitch));
        }
    }
    Distort(samples, layer.drive);
    // Comes after the distortion, which changes the peak; this way gain alone sets the sounding's
    // peak, however much the filters took away.
    Normalize(samples, sounding.gain);
    return samples;
}

std::vector<Sounding> Repeats(const Layer& layer, float detune, Noise& noise) {
    std::vector<Sounding> soundings;
    for (int i = 0; i < layer.repeat; ++i) {
        // The first repeat is on time and draws nothing here. With scatter 0.5 and every 0.2 s,
        // the others stray by up to 0.05 s.
        const float late = i == 0 ? 0 : 0.5f * layer.scatter * noise.Next();
        soundings.push_back({.start = layer.at + (float(i) + late) * layer.every,
                             .hold = layer.hold,
                             .gain = layer.gain * (1 - 0.7f * layer.scatter * std::abs(noise.Next())),
                             .detune = detune * std::exp2(0.5f * layer.scatter * noise.Next())});
    }
    return soundings;
}

std::vector<Sounding> Tune(const Recipe& recipe, const Layer& layer, Noise& noise) {
    const float beatSecs = 60 / recipe.tempo;
    std::vector<Sounding> soundings;
    Note previous = {.start = -1};
    float strummed = 0;
    // Plays the tune over and over until a note would start at the recipe's end. The notes must be
    // in order of start, since the first late one ends everything, and tuneBeats must be above 0
    // for the rounds to advance.
    for (int round = 0;; ++round) {
        for (const Note& note : layer.notes) {
            const float start = layer.at + (float(round) * layer.tuneBeats + note.start) * beatSecs;
            if (start > recipe.seconds - 0.001f) return soundings;
            // The first note of a round never counts as in a chord; otherwise a tune of one note
            // would match itself from the round before and be strummed ever later.
            const bool inChord = &note != layer.notes.data() && note.start == previous.start;
            strummed = inChord ? strummed + layer.strum : 0;
            soundings.push_back({.start = start + strummed,
                                 .hold = layer.hold + layer.legato * note.length * beatSecs,
                                 .gain = layer.gain * (1 - 0.2f * std::abs(noise.Next())),
                                 .note = note.pitch,
                                 .slideFrom = previous.pitch});
            previous = note;
        }
    }
}

}  // namespace

void MixLayer(const Recipe& recipe, const Layer& layer, float detune, Noise& noise, std::vector<float>& mix) {
    for (const Sounding& sounding : layer.notes.empty() ? Repeats(layer, detune, noise) : Tune(recipe, layer, noise)) {
        const std::vector<float> samples = Sound(recipe, layer, sounding, noise);
        const size_t start = ToSamples(std::max(sounding.start, 0.0f));
        // Only ever grows the mix, so earlier layers are kept and tails may run past the recipe's
        // length.
        mix.resize(std::max(mix.size(), start + samples.size()));
        for (size_t i = 0; i < samples.size(); ++i) mix[start + i] += samples[i];
    }
}

}  // namespace qh::synth
