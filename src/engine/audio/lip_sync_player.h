#pragma once

#include <array>
#include <vector>

#include "engine/audio/audio_source.h"

namespace qh {

/// The shapes of a speaking mouth. At rest all their weights are 0.
enum class MouthShape { Open, Wide, Round, Teeth };

/// A weight from 0 to 1 for each MouthShape.
using MouthWeights = std::array<float, 4>;

/// A spoken line with the mouth shapes for it. Content names the clip, and the shapes are worked out as it loads.
class LipSyncSequence {
public:
    explicit LipSyncSequence(std::shared_ptr<AudioClip> line);
    static std::shared_ptr<LipSyncSequence> Load(const Reader& reader);

    const std::shared_ptr<AudioClip>& Clip() const { return clip; }
    /// In seconds.
    float Length() const { return clip->Length(); }
    MouthWeights WeightsAt(float secs) const;

private:
    std::shared_ptr<AudioClip> clip;
    std::vector<MouthWeights> frames;
};

/// Follows an audio source through a sequence.
class LipSyncPlayer : public Component {
public:
    static void Describe(Type<LipSyncPlayer>& type);

    /// The mouth now; at rest without a sequence, or while the source is not playing.
    MouthWeights Weights() const;

    Ref<AudioSource> audioSource;
    std::shared_ptr<LipSyncSequence> currentSequence;
};

}  // namespace qh
