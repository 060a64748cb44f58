#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qh {

/// Records mono samples at Audio::kSampleRate. It keeps the last half second for those who read late.
///
/// Until Audio::OpenSpeakers has been called there is one, simulated, which runs on the frame's clock.
class Microphone {
public:
    virtual ~Microphone() = default;

    /// The names of the microphones.
    static std::vector<std::string> Devices();
    /// The named one or the system's default, not yet started. Null when there is none, which is logged once.
    static std::unique_ptr<Microphone> Open(const std::string& device = "");
    /// What the simulated microphone hears from now on, over and over; at first, silence.
    static void Simulate(std::vector<float> samples);

    /// Whether the player lets the game record. A desktop has no such question, so only a test can deny it.
    static bool HasPermission();
    static void RequestPermission();
    static void SimulatePermission(bool granted);

    virtual void Start() = 0;
    /// Drops what has not been read.
    virtual void Stop() = 0;
    virtual int Available() = 0;
    /// Fills the start of `samples` with as many as are available, and gives their number.
    virtual int Read(std::span<float> samples) = 0;
};

}  // namespace qh
