#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qh {

/// A data folder of its own, which goes when this does; its path is empty when none could be made.
class DataFolder {
public:
    DataFolder();
    ~DataFolder();
    DataFolder(const DataFolder&) = delete;
    DataFolder& operator=(const DataFolder&) = delete;

    std::filesystem::path path;
};

/// A level of the game, offline, with a data folder of its own that goes when this does. `settings` are the lines of
/// its settings file.
class OfflineLevel {
public:
    OfflineLevel(std::string_view scene, std::string_view settings);
    OfflineLevel(const OfflineLevel&) = delete;
    OfflineLevel& operator=(const OfflineLevel&) = delete;

    /// False when no data folder could be made; nothing else was done then.
    bool Entered() const { return !folder.path.empty(); }
    /// One frame without drawing.
    static void Step();

private:
    DataFolder folder;
};

/// The game on the courthouse square, offline.
class CourthouseSquare : public OfflineLevel {
public:
    explicit CourthouseSquare(std::string_view settings = {}) : OfflineLevel("Courthouse_Horde", settings) {}
};

/// In a wave level: the boss is out in one of its fighting phases, not in its entrance.
bool BossFights();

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

/// The value below which that share of the values lie.
double Percentile(std::vector<double> values, double share);

/// The most resident memory that the process has had, in megabytes.
double PeakResidentMegabytes();

/// Runs `work` in a process of its own, since a process holds one world, and gives the figures that it returned as
/// the benchmark's counters. The work reports a failure by throwing; the benchmark is then skipped with its message.
void RunApart(benchmark::State& state, const std::function<Figures()>& work);

}  // namespace qh
