/*
 * Wraps an Opus encoder and decoder for single mono frames of Voice::kFrameSamples. Failure to
 * create either throws, but later errors do not: Encode then gives empty bytes, and Decode falls
 * back to Opus's concealment. Both codecs carry state from frame to frame, so each stream needs
 * its own, fed in order.
 */
#include "engine/voice/speech_codec.h"

#include <opus.h>

#include "engine/audio/audio.h"
#include "engine/base/system/fault.h"
#include "engine/voice/voice_packet.h"

namespace qh {
namespace {

constexpr int kBitsPerSecond = 24'000;
constexpr int kComplexity = 5;

bool IsOneFrame(std::span<const uint8_t> speech) {
    // A packet of another length, such as 480 samples, is refused, as it would not fill the frame
    // exactly. Opus's negative error codes fail the comparison too.
    return !speech.empty() &&
           opus_packet_get_nb_samples(speech.data(), int(speech.size()), Audio::kSampleRate) == Voice::kFrameSamples;
}

}  // namespace

void LimitSamples(std::span<float> samples) {
    // NaN has to be caught apart, since comparisons with it are false and a clamp cannot be relied
    // on to remove it.
    for (float& sample : samples) sample = IsFinite(sample) ? Clamp(sample, -1.0f, 1.0f) : 0.0f;
}

SpeechEncoder::SpeechEncoder() : opus(opus_encoder_create(Audio::kSampleRate, 1, OPUS_APPLICATION_VOIP, nullptr)) {
    if (!opus) ThrowFault("cannot make an Opus encoder");
    opus_encoder_ctl(opus, OPUS_SET_BITRATE(kBitsPerSecond));
    opus_encoder_ctl(opus, OPUS_SET_COMPLEXITY(kComplexity));
    opus_encoder_ctl(opus, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
}

SpeechEncoder::~SpeechEncoder() {
    opus_encoder_destroy(opus);
}

Bytes SpeechEncoder::Encode(const VoiceFrame& frame) {
    Bytes speech(VoicePacket::kMaxSpeechBytes);
    const int size = opus_encode_float(opus, frame.data(), Voice::kFrameSamples, speech.data(), int(speech.size()));
    // Opus returns a negative code on failure, which becomes an empty result here.
    speech.resize(std::max(size, 0));
    return speech;
}

SpeechDecoder::SpeechDecoder() : opus(opus_decoder_create(Audio::kSampleRate, 1, nullptr)) {
    if (!opus) ThrowFault("cannot make an Opus decoder");
}

SpeechDecoder::~SpeechDecoder() {
    opus_decoder_destroy(opus);
}

VoiceFrame SpeechDecoder::Decode(std::span<const uint8_t> speech) {
    VoiceFrame frame{};
    const auto decode = [&](const uint8_t* bytes, size_t size) {
        return opus_decode_float(opus, bytes, int(size), frame.data(), Voice::kFrameSamples, 0) > 0;
    };
    // A null packet asks Opus to continue the sound from its own state. Conceal arrives here as
    // well, with an empty span.
    if (!IsOneFrame(speech) || !decode(speech.data(), speech.size())) decode(nullptr, 0);
    // Opus's float output can go beyond -1 to 1.
    LimitSamples(frame);
    return frame;
}

}  // namespace qh
