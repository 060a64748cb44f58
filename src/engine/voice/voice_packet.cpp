/*
 * Converts voice packets to and from their wire form, refusing any received one whose current or
 * repeated speech exceeds kMaxSpeechBytes.
 */
#include "engine/voice/voice_packet.h"

#include "protocol/wire.h"

namespace qh {

std::optional<VoicePacket> VoicePacket::Decode(std::span<const uint8_t> bytes) {
    std::optional<VoicePacket> packet = protocol::Decode<VoicePacket>(bytes);
    if (packet && std::max(packet->speech.size(), packet->previous.size()) > kMaxSpeechBytes) return std::nullopt;
    return packet;
}

Bytes VoicePacket::Encode() const {
    return protocol::Encode(*this);
}

}  // namespace qh
