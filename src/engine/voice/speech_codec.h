#pragma once

#include <array>
#include <span>

#include "engine/base/value.h"
#include "engine/voice/voice.h"

struct OpusEncoder;
struct OpusDecoder;

namespace qh {

using VoiceFrame = std::array<float, Voice::kFrameSamples>;

/// Turns what is not a number into silence, and clips the rest to -1 to 1.
void LimitSamples(std::span<float> samples);

/// Opus, tuned for speech: each packet also carries a rough copy of the frame before it.
class SpeechEncoder {
public:
    SpeechEncoder();
    ~SpeechEncoder();
    SpeechEncoder(const SpeechEncoder&) = delete;

    Bytes Encode(const VoiceFrame& frame);

private:
    OpusEncoder* opus;
};

/// Always gives a playable frame: for bytes that are not one frame of Opus, it makes one up.
class SpeechDecoder {
public:
    SpeechDecoder();
    ~SpeechDecoder();
    SpeechDecoder(const SpeechDecoder&) = delete;

    VoiceFrame Decode(std::span<const uint8_t> speech) { return Run(speech, false); }
    /// A lost frame, from the packet that followed it; without one, from what came before.
    VoiceFrame Conceal(std::span<const uint8_t> following = {}) { return Run(following, true); }

private:
    VoiceFrame Run(std::span<const uint8_t> speech, bool frameBefore);

    OpusDecoder* opus;
};

}  // namespace qh
