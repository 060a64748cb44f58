#pragma once

#include <functional>

#include "engine/scene/component.h"
#include "engine/voice/audio_reader.h"
#include "engine/voice/local_voice.h"
#include "engine/voice/voice_detector.h"

namespace qh {

class RoomClient;

/// The local half of voice chat: source, pre-processors, detector, transmit switch and encoder, in that order.
/// It runs while it is a VoiceConnection's `primaryRecorder`, all on the main thread.
class Recorder : public Component {
public:
    enum class InputSourceType { Microphone = 0, Factory = 2 };

    static void Describe(Type<Recorder>& type);
    Recorder();
    ~Recorder() override;

    /// Opens the source and starts a new voice, ending any earlier one. If that fails, it is not initialised.
    void Init();
    bool IsInitialized() const { return initialized; }
    /// It was initialised, and has stopped recording since.
    bool RequiresInit() const { return initialized && !IsRecording(); }
    bool IsRecording() const { return recording != nullptr; }
    /// Closes the source and ends the voice, until the next Init.
    void StopRecording();

    /// Speech is going out now.
    bool IsCurrentlyTransmitting() const;
    /// Of the last frame, sent or not; nothing unless it is recording.
    std::optional<VoiceLevel> LevelMeter() const;

    // These are read by Init.
    InputSourceType sourceType = InputSourceType::Microphone;
    std::string microphoneDevice;  ///< empty for the system's default
    std::function<std::unique_ptr<AudioReader>()> inputFactory;
    SampleType sampleType = SampleType::Float;

    bool transmitEnabled = false;
    bool voiceDetection = false;  ///< send only what the detector takes for speech
    VoiceDetector detector;
    bool debugEcho = false;             ///< hear oneself, by way of the server
    bool reactOnSystemChanges = false;  ///< stop recording when the source dries up, as an unplugged one does
    bool verboseLogging = false;

private:
    friend class VoiceConnection;
    struct Recording;

    void OnDisable() override { StopRecording(); }

    std::unique_ptr<AudioReader> OpenSource() const;
    /// The number of the voice, while there is one.
    std::optional<uint8_t> VoiceNumber() const;
    /// Sends all that has been recorded since the last call.
    void Transmit(RoomClient& client);
    void SendFrame(RoomClient& client, bool isSpeech);

    std::unique_ptr<Recording> recording;
    bool initialized = false;
    std::string lastTrouble;  ///< so that retries do not repeat the warning
    uint8_t voiceNumber = 0;
};

}  // namespace qh
