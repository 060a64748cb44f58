/*
 * Measures frames and boils them down to figures: FrameTimes::Step() times one frame on two
 * clocks, Keep() adds those times to the samples, and Report() takes percentiles from them.
 * TimeFrames() drives this for a benchmark's loop.
 */
#include "figures.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>

#include "level.h"

namespace qh {

double ThreadCpuMs() {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return double(used.tv_sec) * 1e3 + double(used.tv_nsec) * 1e-6;
}

FrameTimes::FrameTimes(size_t frames) {
    wallMs.reserve(frames);
    cpuMs.reserve(frames);
}

void FrameTimes::Step() {
    // The processor clock is read outside the wall-clock pair, so the cost of reading it stays out
    // of the wall time.
    const double cpuStart = ThreadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    OfflineLevel::Step();
    const auto end = std::chrono::steady_clock::now();
    lastCpuMs = ThreadCpuMs() - cpuStart;
    lastWallMs = std::chrono::duration<double, std::milli>(end - start).count();
}

void FrameTimes::Keep() {
    wallMs.push_back(lastWallMs);
    cpuMs.push_back(lastCpuMs);
}

Figures FrameTimes::Report() const {
    return {{"median_ms", Percentile(wallMs, 0.5)},
            {"p99_ms", Percentile(wallMs, 0.99)},
            {"median_cpu_ms", Percentile(cpuMs, 0.5)},
            {"p99_cpu_ms", Percentile(cpuMs, 0.99)}};
}

void TimeFrames(benchmark::State& state, const std::function<void()>& between) {
    FrameTimes times(size_t(state.max_iterations));
    for (auto _ : state) {
        times.Step();
        times.Keep();
        if (between) between();
    }
    for (const auto& [name, value] : times.Report()) state.counters[name] = value;
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    std::ranges::sort(values);
    // With 4 values and a share of 0.5 the index is 2, the upper of the middle pair; a share of
    // 1.0 would give 4 and is held to the last, 3.
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

double PeakResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

}  // namespace qh
