/*
 * Works out mouth weights for each 40 ms of a spoken clip when the sequence is built, then looks
 * them up by playback time. How bright a frame sounds picks its one shape, and its loudness
 * against the loudest frame sets the weight. LipSyncPlayer only passes on the time of its source.
 */
#include "engine/audio/lip_sync_player.h"

#include "engine/scene/types/type.h"

namespace qh {
namespace {

constexpr float kFrameSecs = 0.04f;

struct Measure {
    float loudness = 0.0f;
    float brightness = 0.0f;  ///< Hz: the frequency of the sine that changes as fast.
};

Measure MeasureFrame(std::span<const int16_t> samples, int channels, int sampleRate) {
    float energy = 0.0f, change = 0.0f;
    // Starts at the second sample of each channel, so that there is a previous one to compare
    // with.
    for (size_t i = channels; i < samples.size(); i += channels) {
        energy += Square(samples[i]);
        change += Square(float(samples[i] - samples[i - channels]));
    }
    // Silence would divide by zero below.
    if (energy == 0.0f) return {};
    // A sine's change relative to its size grows with its frequency. A ratio of 0.1 at 48,000 Hz
    // gives about 764 Hz, which ShapeFor calls Open.
    return {std::sqrt(energy), std::sqrt(change / energy) * float(sampleRate) / (2.0f * kPi)};
}

/// "Oo" is dull, "ah" and "ee" are brighter in turn, and a hiss is brightest.
MouthShape ShapeFor(float brightness) {
    if (brightness < 600.0f) return MouthShape::Round;
    if (brightness < 1200.0f) return MouthShape::Open;
    return brightness < 3000.0f ? MouthShape::Wide : MouthShape::Teeth;
}

}  // namespace

LipSyncSequence::LipSyncSequence(std::shared_ptr<AudioClip> line) : clip(std::move(line)) {
    const std::span<const int16_t> samples = clip->Samples();
    const size_t frameSize = size_t(CeilToInt(kFrameSecs * float(clip->SampleRate()))) * clip->Channels();
    std::vector<Measure> measures;
    // Starts at 1 so that a silent clip does not divide by zero.
    float loudest = 1.0f;
    // A tail shorter than a frame is left out.
    for (size_t first = 0; first + frameSize <= samples.size(); first += frameSize) {
        measures.push_back(MeasureFrame(samples.subspan(first, frameSize), clip->Channels(), clip->SampleRate()));
        loudest = std::max(loudest, measures.back().loudness);
    }
    // The new frame starts with all weights at 0 and gets one. At 0.39 of the loudest, the weight
    // is 0.5.
    for (const Measure& measure : measures) {
        frames.emplace_back()[size_t(ShapeFor(measure.brightness))] =
            InverseLerp(0.08f, 0.7f, measure.loudness / loudest);
    }
}

std::shared_ptr<LipSyncSequence> LipSyncSequence::Load(const Reader& reader) {
    return std::make_shared<LipSyncSequence>(AudioClip::Load(reader));
}

MouthWeights LipSyncSequence::WeightsAt(float secs) const {
    // A frame holds at its end, so that the mouth is at rest at 0, where a delayed line waits.
    const float position = secs / kFrameSecs - 1.0f;
    // At 0.06 seconds the position is 0.5, halfway between frames 0 and 1. At 0 it is -1, which is
    // outside the frames and so at rest, as is the time after the last one.
    const int before = FloorToInt(position);
    const auto frame = [&](int index) {
        return index >= 0 && index < std::ssize(frames) ? frames[index] : MouthWeights{};
    };
    MouthWeights weights;
    for (size_t i = 0; i < weights.size(); ++i) {
        weights[i] = Lerp(frame(before)[i], frame(before + 1)[i], position - float(before));
    }
    return weights;
}

void LipSyncPlayer::Describe(Type<LipSyncPlayer>& type) {
    QH_FIELDS(type, audioSource, currentSequence);
}

MouthWeights LipSyncPlayer::Weights() const {
    if (!currentSequence || !audioSource || !audioSource->IsPlaying()) return {};
    return currentSequence->WeightsAt(audioSource->PlaybackTime());
}

}  // namespace qh
