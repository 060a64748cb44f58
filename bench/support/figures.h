#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qh {

using Figures = std::map<std::string, double>;

/// Frame times: on the clock on the wall, and on the main thread's own processor clock, which a busy machine that
/// takes the processor away in between leaves alone.
class FrameTimes {
public:
    explicit FrameTimes(size_t frames);

    /// Times one frame.
    void Step();
    /// Keeps the last frame's times.
    void Keep();
    size_t Count() const { return wallMs.size(); }
    /// The last frame's milliseconds on the main thread's processor clock.
    double LastCpuMs() const { return lastCpuMs; }
    /// "median_ms" and "p99_ms", on the wall, and "median_cpu_ms" and "p99_cpu_ms".
    Figures Report() const;

private:
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
    double lastWallMs = 0.0;
    double lastCpuMs = 0.0;
};

/// One frame for each iteration, each timed alone, with `between` run untimed after each; reports what FrameTimes
/// does.
void TimeFrames(benchmark::State& state, const std::function<void()>& between = {});

/// Milliseconds of processor time that the calling thread has used.
double ThreadCpuMs();

/// The value below which that share of the values lie.
double Percentile(std::vector<double> values, double share);

/// The most resident memory that the process has had, in megabytes.
double PeakResidentMegabytes();

}  // namespace qh
