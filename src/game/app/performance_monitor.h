#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "game/core/lists/list_stats.h"

namespace qh {

struct PerformanceSummary {
    std::string ToJSON() const;

    int framerate_samples = 0;
    float framerate_average = 0.0f;
    float framerate_median = 0.0f;
    float framerate_min = 0.0f;
    float framerate_max = 0.0f;
    float framerate_variance = 0.0f;
    std::vector<int> rendered_frames_per_second;
    std::string start_time;  ///< seconds since 1970
};

/// Counts the frames of each second.
class PerformanceMonitor {
public:
    /// No frame counts as shorter than one of the target rate, which must be above 0.
    explicit PerformanceMonitor(float targetFramerate) : minDelay(1.0f / targetFramerate) {}

    void AddEntry(float lastDelayInSeconds);
    /// Once there are `entries` samples, drops the five oldest.
    void Clear(int entries);

    const std::vector<int>& GetRenderedFramesBySecond() const { return renderedFramesPerSecond; }
    int GetLengthOfRecording() const { return recordedSeconds; }
    ListStats CalculateFramerateStats() const;
    PerformanceSummary CalculatePerformanceSummary() const;

private:
    float minDelay;
    int recordedSeconds = 0;
    float timeAccum = 0.0f;  ///< of the second that is still open
    int renderedFrames = 0;
    std::vector<int> renderedFramesPerSecond;
    std::chrono::system_clock::time_point startTime = std::chrono::system_clock::now();
};

}  // namespace qh
