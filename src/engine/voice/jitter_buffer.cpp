/*
 * Puts numbered packets back in order and hands out one frame per call. Put files speech into
 * `waiting`, whose front belongs to the number `next`, and Take removes it from there. An empty
 * slot is a lost packet and is concealed, while a slot holding empty bytes marks the end of
 * speech. After such an end `next` is kept, so stragglers are still recognised; Clear forgets it.
 */
#include "engine/voice/jitter_buffer.h"

namespace qh {
namespace {

/// A packet from further back than this is no straggler: its sender's count has jumped.
constexpr int kMaxLateFrames = 100;

}  // namespace

void JitterBuffer::Put(VoicePacket packet) {
    // The repeated speech goes first, so that it fills the gap of a lost packet before this one is
    // placed.
    if (!packet.previous.empty()) Place(uint16_t(packet.sequence - 1), std::move(packet.previous));
    Place(packet.sequence, std::move(packet.speech));
}

void JitterBuffer::Place(uint16_t sequence, Bytes speech) {
    // The cast to int16_t carries the distance over the wrap: from 65535 to 2 is 3 frames ahead,
    // not 65533 behind.
    const auto framesAhead = [&] { return int(int16_t(sequence - *next)); };
    if (next && framesAhead() < 0 && framesAhead() >= -kMaxLateFrames) return;
    if (!talking && speech.empty()) return;

    // `next` may be unset while not talking, so that test has to come first.
    if (!talking || framesAhead() < 0 || framesAhead() >= 2 * kMaxWaiting) {
        waiting.clear();
        next = sequence;
        talking = true;
        leadLeft = kLeadFrames;
        framesDry = 0;
    }
    // At 16 frames ahead this skips 13, which leaves the new packet 3 ahead, the usual lead.
    if (framesAhead() >= kMaxWaiting) Skip(framesAhead() - kLeadFrames);

    const size_t place = framesAhead();
    if (place >= waiting.size()) waiting.resize(place + 1);
    // The first copy to arrive wins, so duplicates change nothing.
    if (!waiting[place]) waiting[place] = std::move(speech);
}

std::optional<VoiceFrame> JitterBuffer::Take() {
    if (!talking) return std::nullopt;
    if (leadLeft > 0) {
        --leadLeft;
        return VoiceFrame{};
    }
    // The count stands still here, so a line that is slower than the lead allows for gets a longer one.
    if (waiting.empty()) {
        talking = ++framesDry <= kMaxConcealed;
        return talking ? std::optional(Conceal()) : std::nullopt;
    }

    framesDry = 0;
    const std::optional<Bytes> speech = std::move(waiting.front());
    Skip(1);
    if (!speech) return Conceal();
    if (!speech->empty()) return decoder.Decode(*speech);
    // Speech that is already queued behind the end marker keeps the voice going without a new
    // lead.
    talking = !waiting.empty();
    return VoiceFrame{};
}

void JitterBuffer::Clear() {
    waiting.clear();
    next.reset();
    talking = false;
}

void JitterBuffer::Skip(int frames) {
    waiting.erase(waiting.begin(), waiting.begin() + std::min<size_t>(frames, waiting.size()));
    next = uint16_t(*next + frames);
}

VoiceFrame JitterBuffer::Conceal() {
    ++concealed;
    return decoder.Conceal();
}

}  // namespace qh
