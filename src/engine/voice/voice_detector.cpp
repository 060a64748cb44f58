#include "engine/voice/voice_detector.h"

#include <algorithm>
#include <cmath>

#include "engine/voice/voice.h"

namespace qh {
namespace {

constexpr int kFrameMs = int(Voice::kFrameSecs * 1000.0f);
/// Speech goes on through the pauses between words.
constexpr int kHeldFrames = 500 / kFrameMs;
constexpr float kMarginOverNoise = 2.0f;

}  // namespace

VoiceLevel VoiceLevel::Of(std::span<const float> frame) {
    VoiceLevel level;
    for (const float sample : frame) {
        level.average += std::abs(sample) / float(frame.size());
        level.peak = std::max(level.peak, std::abs(sample));
    }
    return level;
}

bool VoiceDetector::Hear(VoiceLevel level) {
    if (IsCalibrating()) {
        sumOfPeaks += level.peak;
        ++framesCalibrated;
        if (--framesToCalibrate == 0) threshold = kMarginOverNoise * sumOfPeaks / float(framesCalibrated);
    }
    framesToHold = level.peak > threshold ? kHeldFrames : std::max(framesToHold - 1, 0);
    return framesToHold > 0;
}

void VoiceDetector::Calibrate(int milliseconds) {
    framesToCalibrate = std::max(milliseconds / kFrameMs, 1);
    framesCalibrated = 0;
    sumOfPeaks = 0.0f;
}

}  // namespace qh
