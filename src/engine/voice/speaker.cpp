#include "engine/voice/speaker.h"

namespace qh {
namespace {

/// What the device needs to have ahead of it.
constexpr int kStreamSamples = 3 * Voice::kFrameSamples;

}  // namespace

void Speaker::OnEnable() {
    const Ref<AudioSource> source = GetComponent<AudioSource>();
    if (!source) return;
    source->stream = stream;
    source->Play();
}

void Speaker::OnDisable() {
    buffer.Clear();
}

void Speaker::Receive(VoicePacket packet) {
    if (IsActiveAndEnabled() && packet.voice == voice) buffer.Put(std::move(packet));
}

void Speaker::Feed() {
    // Silence between sentences keeps the stream topped up, or else it would swallow the buffer's lead at one gulp.
    while (IsActiveAndEnabled() && stream->Buffered() < kStreamSamples) {
        stream->Write(buffer.Take().value_or(VoiceFrame{}));
    }
}

}  // namespace qh
