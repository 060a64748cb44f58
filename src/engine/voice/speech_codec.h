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

/// Opus, tuned for speech.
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

    VoiceFrame Decode(std::span<const uint8_t> speech);
    /// Continues what came before, in place of a lost frame.
    VoiceFrame Conceal() { return Decode({}); }

private:
    OpusDecoder* opus;
};

}  // namespace qh
