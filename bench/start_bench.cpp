#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/base/system/files.h"
#include "engine/base/text/text.h"
#include "engine/host/engine.h"
#include "engine/scene/frame.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/time.h"
#include "game/game.h"
#include "support/figures.h"
#include "support/level.h"

namespace qh {
namespace {

/// Seconds since this process was started, from the kernel's own record of the start.
double SecsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));  // the name in brackets may hold spaces
    std::string field;
    for (int i = 3; i < 22; ++i) fields >> field;  // the 22nd is the start, in clock ticks after boot
    long long startTicks = 0;
    fields >> startTicks;
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - double(startTicks) / double(sysconf(_SC_CLK_TCK));
}

/// The program's own start, as `quillhaven --headless` makes it: the start-up scene, signing in, connecting to the
/// server inside the process and joining the room, up to the end of the first frame in the hub. Headless on
/// simulated time, so a wait that the start-up flow makes on purpose costs a frame and not its seconds; those are
/// counted apart, as "game_secs".
void StartToHub(benchmark::State& state) {
    const DataFolder folder;
    if (folder.path.empty()) return state.SkipWithError("no data folder");
    double secs = 0.0;
    double cpuSecs = 0.0;
    int frames = 0;
    for (auto _ : state) {
        Files::SetDataDir(folder.path);
        InstallEngine();
        InstallGame();
        Scenes::LoadNow("startup");
        for (; frames < 72 * 60 && !EqualsIgnoreCase(Scenes::ActiveName(), "townhub"); ++frames) {
            Frame::Step(Time::kFrameStep);
        }
        Frame::Step(Time::kFrameStep);
        secs = SecsSinceProcessStart();
        timespec used{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
        cpuSecs = double(used.tv_sec) + double(used.tv_nsec) * 1e-9;
    }
    if (!EqualsIgnoreCase(Scenes::ActiveName(), "townhub")) return state.SkipWithError("the hub was not reached");
    state.counters["secs_from_process_start"] = secs;
    state.counters["cpu_secs"] = cpuSecs;  // of all the process's threads
    state.counters["game_secs"] = double(frames + 1) * Time::kFrameStep;
    state.counters["peak_resident_mb"] = PeakResidentMegabytes();
}
// Once: a second start in the same process would find its libraries warm.
BENCHMARK(StartToHub)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qh
