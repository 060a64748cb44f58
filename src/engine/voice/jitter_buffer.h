#pragma once

#include <deque>
#include <optional>

#include "engine/voice/speech_codec.h"
#include "engine/voice/voice_packet.h"

namespace qh {

/// Turns one voice's packets, which come late, twice, out of order or never, into an unbroken row of frames.
/// Whatever it is given, it holds at most kMaxWaiting of them.
class JitterBuffer {
public:
    /// Frames of silence before each stretch of speech: the time that a packet may be late unheard.
    static constexpr int kLeadFrames = 3;
    /// Beyond this many, the oldest are skipped: a conversation bears a gap better than a delay.
    static constexpr int kMaxWaiting = 16;
    /// For how many frames a voice that has dried up is continued.
    static constexpr int kMaxConcealed = 5;

    void Put(VoicePacket packet);
    /// The next frame; nothing while the player is silent.
    std::optional<VoiceFrame> Take();
    void Clear();

    /// How many frames had to be made up, for lost and late packets.
    int ConcealedFrames() const { return concealed; }

private:
    void Place(uint16_t sequence, Bytes speech);
    void Skip(int frames);
    VoiceFrame Conceal();

    SpeechDecoder decoder;
    std::deque<std::optional<Bytes>> waiting;  ///< from `next` on; the last is never a gap
    std::optional<uint16_t> next;
    bool talking = false;
    int leadLeft = 0;
    int framesDry = 0;
    int concealed = 0;
};

}  // namespace qh
