/*
 * Turns frame times into a list of frames per second, and that list into statistics and JSON.
 * AddEntry fills the list as seconds close, Clear trims its old end, and the summary reads
 * whatever remains.
 */
#include "game/app/performance_monitor.h"

#include <fmt/format.h>
#include <utility>

namespace qh {

std::string PerformanceSummary::ToJSON() const {
    return fmt::format(R"({{"framerate_samples":{},"framerate_average":{},"framerate_median":{},"framerate_min":{},)"
                       R"("framerate_max":{},"framerate_variance":{},"rendered_frames_per_second":[{}],)"
                       R"("start_time":"{}"}})",
                       framerate_samples, framerate_average, framerate_median, framerate_min, framerate_max,
                       framerate_variance, fmt::join(rendered_frames_per_second, ","), start_time);
}

void PerformanceMonitor::AddEntry(float lastDelayInSeconds) {
    // At a target of 50 a delay counts as at least 0.02 seconds, which limits the frames a second
    // can hold.
    timeAccum += std::max(lastDelayInSeconds, minDelay);
    // The frame that closes a second counts towards the next.
    for (; timeAccum > 1.0f; timeAccum -= 1.0f) {
        // A long frame closes several seconds. With 30 frames counted and no time accumulated, a
        // delay of 2.5 pushes 30 and then 0, and leaves 0.5 open.
        renderedFramesPerSecond.push_back(std::exchange(renderedFrames, 0));
        ++recordedSeconds;
    }
    ++renderedFrames;
}

void PerformanceMonitor::Clear(int entries) {
    constexpr std::ptrdiff_t kDropped = 5;
    std::vector<int>& samples = renderedFramesPerSecond;
    // With too few samples the start time stays as well.
    if (std::ssize(samples) < entries) return;
    startTime = std::chrono::system_clock::now();
    samples.erase(samples.begin(), samples.begin() + std::min(kDropped, std::ssize(samples)));
}

ListStats PerformanceMonitor::CalculateFramerateStats() const {
    return ListStats(std::vector<float>(renderedFramesPerSecond.begin(), renderedFramesPerSecond.end()));
}

PerformanceSummary PerformanceMonitor::CalculatePerformanceSummary() const {
    const ListStats stats = CalculateFramerateStats();
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(startTime.time_since_epoch());
    // Fifteen significant digits are enough to keep the milliseconds of present-day times.
    return {stats.SampleSize,
            stats.Average,
            stats.Median,
            stats.Min,
            stats.Max,
            stats.Variance,
            renderedFramesPerSecond,
            fmt::format("{:.15g}", std::chrono::duration<double>(sinceEpoch).count())};
}

}  // namespace qh
