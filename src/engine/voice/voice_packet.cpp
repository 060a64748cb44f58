#include "engine/voice/voice_packet.h"

namespace qh {
namespace {

constexpr size_t kHeaderBytes = 3;

}  // namespace

std::optional<VoicePacket> VoicePacket::Decode(std::span<const uint8_t> bytes) {
    if (bytes.size() < kHeaderBytes || bytes.size() > kHeaderBytes + kMaxSpeechBytes) return std::nullopt;
    return VoicePacket{bytes[0], uint16_t(bytes[1] | bytes[2] << 8), Bytes(bytes.begin() + kHeaderBytes, bytes.end())};
}

Bytes VoicePacket::Encode() const {
    Bytes bytes{voice, uint8_t(sequence), uint8_t(sequence >> 8)};
    bytes.insert(bytes.end(), speech.begin(), speech.end());
    return bytes;
}

}  // namespace qh
