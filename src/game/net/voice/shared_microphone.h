#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/voice/audio_reader.h"

namespace qh {

class Microphone;

/// The recorder's source on a stand-alone headset, whose one microphone the platform shares with the game.
/// The first reader owns it until it is disposed; one that is made meanwhile never reads.
class SharedMicrophone final : public AudioReader {
public:
    static bool IsPlatformSupported();
    /// Opens the microphone unless it is open, and gives IsValid.
    static bool Create();
    static bool IsValid() { return microphone != nullptr; }
    static void Destroy();
    /// The reader that owns the microphone, or null.
    static SharedMicrophone* Instance() { return instance; }

    SharedMicrophone();
    ~SharedMicrophone() override;
    SharedMicrophone(const SharedMicrophone&) = delete;

    void Enable();
    void Disable();
    bool IsEnabled() const { return enabled; }
    void Dispose();

    bool Read(std::span<float> frame) override;
    int SamplingRate() const override { return Audio::kSampleRate; }
    int Channels() const override { return 1; }
    std::string Error() const override { return error; }

    static inline bool VerboseLogging = false;

private:
    /// Empty, or why not.
    std::string_view TakeMicrophone();

    static std::unique_ptr<Microphone> microphone;
    static inline SharedMicrophone* instance = nullptr;

    std::vector<float> persistBuffer;  ///< the start of a frame that came in pieces
    bool enabled = false;
    std::string error;
};

}  // namespace qh
