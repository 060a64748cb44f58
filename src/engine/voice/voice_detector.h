#pragma once

#include <span>

namespace qh {

/// How loud one frame is, from 0 to 1.
struct VoiceLevel {
    static VoiceLevel Of(std::span<const float> frame);

    float average = 0.0f;
    float peak = 0.0f;
};

/// Tells speech from the noise of the room, by loudness alone.
class VoiceDetector {
public:
    /// Takes the next frame, and gives whether it belongs to speech.
    bool Hear(VoiceLevel level);

    /// Listens to the room for this long, and then puts the threshold above what it heard.
    void Calibrate(int milliseconds);
    bool IsCalibrating() const { return framesToCalibrate > 0; }

    float threshold = 0.01f;  ///< the peak at which speech begins

private:
    int framesToHold = 0;
    int framesToCalibrate = 0;
    int framesCalibrated = 0;
    float sumOfPeaks = 0.0f;
};

}  // namespace qh
