/*
 * Runs a frame through the chain of the voice's sample type, converting to 16 bits and back for
 * the short one.
 */
#include "engine/voice/local_voice.h"

#include <algorithm>

namespace qh {

void LocalVoice::PreProcess(std::span<float> frame) {
    if (sampleType == SampleType::Float) {
        for (const auto& processor : floatChain) processor->Process(frame);
        return;
    }
    // Samples must already lie within -1 to 1, or the cast would overflow. It cuts towards zero:
    // 0.5 becomes 16383.
    constexpr float kFullScale = INT16_MAX;
    shorts.resize(frame.size());
    std::ranges::transform(frame, shorts.begin(), [](float sample) { return int16_t(sample * kFullScale); });
    for (const auto& processor : shortChain) processor->Process(shorts);
    std::ranges::transform(shorts, frame.begin(), [](int16_t sample) { return float(sample) / kFullScale; });
}

}  // namespace qh
