#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <tuple>

#include "engine/base/value.h"

namespace qh {

/// One frame of a player's speech. It travels as the bytes of an unreliable event.
struct VoicePacket {
    static constexpr uint8_t kEventCode = 1;
    /// The player property that holds the number of a player's voice while there is one. Late joiners see it too.
    static constexpr std::string_view kVoiceProperty = "Voice";
    /// Several times what the encoder's bit rate gives.
    static constexpr size_t kMaxSpeechBytes = 255;

    /// Empty for a packet that is malformed or too long.
    static std::optional<VoicePacket> Decode(std::span<const uint8_t> bytes);
    Bytes Encode() const;

    uint8_t voice = 0;      ///< changes each time the recorder starts again
    uint16_t sequence = 0;  ///< counts the packets sent, and wraps
    Bytes speech;           ///< Opus; empty where the player has stopped talking
    /// The speech of the packet before, once more. Opus's own correction is no use here: it gives up on held sounds.
    Bytes previous;
    auto Fields() { return std::tie(voice, sequence, speech, previous); }
};

}  // namespace qh
