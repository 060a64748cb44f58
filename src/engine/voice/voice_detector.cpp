#include "engine/voice/voice_detector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/voice/voice.h"

namespace qh {
namespace {

constexpr int kFrameMs = int(Voice::kFrameSecs * 1000.0f);
/// Speech goes on through the pauses between words.
constexpr int kHeldFrames = 500 / kFrameMs;
constexpr float kMarginOverNoise = 2.0f;

/// True if every sample is a zero of either sign. One pass over the bits, which the compiler can widen, where the sums
/// below go one sample at a time.
bool IsSilent(std::span<const float> frame) {
    uint32_t bits = 0;
    for (const float sample : frame) bits |= std::bit_cast<uint32_t>(sample);
    return (bits & 0x7fffffffu) == 0;
}

}  // namespace

VoiceLevel VoiceLevel::Of(std::span<const float> frame) {
    VoiceLevel level;
    // Most frames are silence, whose level is zero as the sums would have found it.
    if (IsSilent(frame)) return level;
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
