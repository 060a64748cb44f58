/*
 * Records from a microphone or a custom source and sends the speech as numbered packets. Init
 * builds a Recording, which holds all the state of one voice, and StopRecording drops it whole. In
 * between, each Transmit drains the source frame by frame: limit, pre-process, measure, detect,
 * then SendFrame. Whether there is a Recording decides what the queries answer, so code that may
 * run after a stop has to test for it.
 */
#include "engine/voice/recorder.h"

#include "engine/audio/audio.h"
#include "engine/audio/microphone.h"
#include "engine/net/room_client.h"
#include "engine/voice/speech_codec.h"
#include "engine/voice/voice_packet.h"

namespace qh {
namespace {

/// All that a microphone keeps. It also bounds a source that never says no.
constexpr int kMaxFramesAtOnce = 25;
constexpr float kDriedUpSecs = 3.0f;

class MicrophoneReader final : public AudioReader {
public:
    // Opening may fail and leave no microphone. Error then reports it, and Init drops the reader
    // before Read can use the null pointer.
    explicit MicrophoneReader(const std::string& device) : microphone(Microphone::Open(device)) {
        if (microphone) microphone->Start();
    }

    bool Read(std::span<float> frame) override {
        // Less than a whole frame is left in the microphone until the rest has come.
        return microphone->Available() >= std::ssize(frame) && microphone->Read(frame) == std::ssize(frame);
    }
    int SamplingRate() const override { return Audio::kSampleRate; }
    int Channels() const override { return 1; }
    std::string Error() const override { return microphone ? "" : "no microphone"; }

private:
    std::unique_ptr<Microphone> microphone;
};

// The null test must come first, as the other checks call the source.
std::string TroubleWith(const AudioReader* source) {
    if (!source) return "no source";
    if (source->SamplingRate() != Audio::kSampleRate || source->Channels() != 1) return "the source is not 48 kHz mono";
    return source->Error();
}

}  // namespace

// A new Recording starts with a fresh encoder, sequence 0 and no last speech, so nothing of the
// old voice leaks into the next.
struct Recorder::Recording {
    std::unique_ptr<AudioReader> source;
    LocalVoice voice;
    SpeechEncoder encoder;
    VoiceFrame frame{};
    VoiceLevel level;
    uint16_t sequence = 0;
    Bytes lastSpeech;  ///< empty while silent
    float secsDry = 0.0f;
};

void Recorder::Describe(Type<Recorder>& type) {
    QH_FIELDS(type, microphoneDevice, sampleType, transmitEnabled, voiceDetection, debugEcho);
}

Recorder::Recorder() = default;
// Defined here, where Recording is complete, because the unique_ptr needs that to delete it.
Recorder::~Recorder() = default;

void Recorder::Init() {
    StopRecording();  // first, because the old source and the new may be one device
    std::unique_ptr<AudioReader> source = OpenSource();
    const std::string trouble = TroubleWith(source.get());
    initialized = trouble.empty();
    // The exchange runs on success too and stores an empty text, so the same trouble is reported
    // again if it returns after a good start.
    const bool isNews = std::exchange(lastTrouble, trouble) != trouble;
    if (!initialized && isNews) Log::Warning("[Recorder] Cannot record: {}", trouble);
    if (!initialized) return;

    recording.reset(new Recording{std::move(source), LocalVoice(sampleType)});
    // Wraps from 255 to 0. VoiceConnection publishes the number, and a change in it makes the
    // others replace their speaker.
    ++voiceNumber;
    if (verboseLogging) Log::Info("[Recorder] Started voice {}", voiceNumber);
    for (const Ref<LocalVoiceListener> listener : GetComponents<LocalVoiceListener>()) {
        // A listener may stop the recording or destroy another listener, so both are tested on
        // every turn.
        if (listener && recording) listener->VoiceCreated(recording->voice);
    }
}

std::unique_ptr<AudioReader> Recorder::OpenSource() const {
    if (sourceType == InputSourceType::Microphone) return std::make_unique<MicrophoneReader>(microphoneDevice);
    return inputFactory ? inputFactory() : nullptr;
}

void Recorder::StopRecording() {
    if (recording && verboseLogging) Log::Info("[Recorder] Stopped voice {}", voiceNumber);
    // `initialized` stays as it is, which is how RequiresInit can tell a stopped recorder from one
    // that never started.
    recording = nullptr;
}

bool Recorder::IsCurrentlyTransmitting() const {
    // The last speech is empty once an end marker has gone out, so this turns false with the first
    // silent frame.
    return transmitEnabled && recording && !recording->lastSpeech.empty();
}

std::optional<VoiceLevel> Recorder::LevelMeter() const {
    return recording ? std::optional(recording->level) : std::nullopt;
}

std::optional<uint8_t> Recorder::VoiceNumber() const {
    return recording ? std::optional(voiceNumber) : std::nullopt;
}

void Recorder::Transmit(RoomClient& client) {
    if (!recording) return;
    recording->secsDry += Time::UnscaledDelta();
    // The source is read while nothing is sent too, so that what was said in private does not go out later.
    for (int i = 0; i < kMaxFramesAtOnce && recording->source->Read(recording->frame); ++i) {
        recording->secsDry = 0.0f;
        // Comes before the pre-processors, because the 16-bit conversion in PreProcess relies on
        // the range.
        LimitSamples(recording->frame);
        recording->voice.PreProcess(recording->frame);
        recording->level = VoiceLevel::Of(recording->frame);
        // The detector hears every frame, even with detection or transmission off, so that its
        // calibration and hold time keep running.
        const bool detected = detector.Hear(recording->level);
        SendFrame(client, transmitEnabled && client.InRoom() && (detected || !voiceDetection));
    }
    if (reactOnSystemChanges && recording->secsDry > kDriedUpSecs) StopRecording();
}

// Speech A, B and then silence goes out as (A, none), (B, A), (none, B), and after that nothing.
// The last packet both marks the end and repeats B. The sequence counts only what is sent, so a
// pause leaves no gap in it.
void Recorder::SendFrame(RoomClient& client, bool isSpeech) {
    if (!isSpeech && recording->lastSpeech.empty()) return;
    VoicePacket packet{voiceNumber, recording->sequence++};
    if (isSpeech) packet.speech = recording->encoder.Encode(recording->frame);
    packet.previous = std::exchange(recording->lastSpeech, packet.speech);
    client.RaiseEvent(VoicePacket::kEventCode, packet.Encode(), {.delivery = Delivery::Unreliable, .echo = debugEcho});
}

}  // namespace qh
