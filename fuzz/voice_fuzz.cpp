#include "engine/voice/jitter_buffer.h"
#include "protocol/wire.h"

using namespace qh;

// The input is a row of voice packets from one peer. An empty one lets a frame be played.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    JitterBuffer buffer;
    const auto play = [&] {
        const std::optional<VoiceFrame> frame = buffer.Take();
        if (frame && !std::ranges::all_of(*frame, [](float sample) { return std::abs(sample) <= 1.0f; })) std::abort();
        return frame.has_value();
    };

    for (protocol::Decoder input({data, size}); !input.AtEnd();) {
        protocol::ByteView bytes;
        input.Get(bytes);
        if (bytes.empty()) play();
        if (std::optional<VoicePacket> packet = VoicePacket::Decode(bytes)) buffer.Put(std::move(*packet));
    }

    // Whatever came, the voice soon ends.
    constexpr int kLongestTail = JitterBuffer::kLeadFrames + JitterBuffer::kMaxWaiting + JitterBuffer::kMaxConcealed;
    for (int frames = 0; play(); ++frames) {
        if (frames == kLongestTail) std::abort();
    }
    return 0;
}
