#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

#include "engine/base/text/text.h"
#include "engine/scene/loading/scenes.h"
#include "game/app/game_manager.h"
#include "support/apart.h"
#include "support/figures.h"
#include "support/level.h"

namespace qh {
namespace {

constexpr std::string_view kHub = "townhub";
constexpr std::string_view kLevels[] = {"alpine_dm",        "saloon",           "streets",      "traindepot",
                                        "trainheist",       "Courthouse_Horde", "saloon_horde", "saloon_survival",
                                        "spookytown_horde", "theater_horde"};

struct Took {
    double wallMs = 0.0;
    double cpuMs = 0.0;  ///< the main thread's
};

/// From the game's own call to load the scene, as a station or a flow makes it, to the end of the scene's first frame.
Took Load(std::string_view scene) {
    const double cpuStart = ThreadCpuMs();
    const auto start = std::chrono::steady_clock::now();
    GameManager::LoadLevel(std::string(scene));
    for (int frame = 0; frame < 72 * 10 && (Scenes::Loading() || !EqualsIgnoreCase(Scenes::ActiveName(), scene));
         ++frame) {
        OfflineLevel::Step();
    }
    if (!EqualsIgnoreCase(Scenes::ActiveName(), scene)) throw std::runtime_error(fmt::format("{} did not load", scene));
    OfflineLevel::Step();
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
            ThreadCpuMs() - cpuStart};
}

/// Offline, from the hub to each match and wave level and back, each a real scene with all that its templates bring.
Figures LevelLoads() {
    const OfflineLevel hub(kHub, {});
    if (!hub.Entered()) throw std::runtime_error("no data folder");
    for (int frame = 0; frame < 72; ++frame) OfflineLevel::Step();
    Figures figures;
    Took slowest;
    Took slowestBack;
    for (const std::string_view level : kLevels) {
        const Took there = Load(level);
        figures[fmt::format("{}_ms", level)] = there.wallMs;
        figures[fmt::format("{}_cpu_ms", level)] = there.cpuMs;
        slowest = {std::max(slowest.wallMs, there.wallMs), std::max(slowest.cpuMs, there.cpuMs)};
        for (int frame = 0; frame < 72; ++frame) OfflineLevel::Step();
        const Took back = Load(kHub);
        slowestBack = {std::max(slowestBack.wallMs, back.wallMs), std::max(slowestBack.cpuMs, back.cpuMs)};
        for (int frame = 0; frame < 72; ++frame) OfflineLevel::Step();
    }
    figures["slowest_ms"] = slowest.wallMs;
    figures["slowest_cpu_ms"] = slowest.cpuMs;
    figures["slowest_back_to_hub_ms"] = slowestBack.wallMs;
    figures["slowest_back_to_hub_cpu_ms"] = slowestBack.cpuMs;
    figures["peak_resident_mb"] = PeakResidentMegabytes();
    return figures;
}

void HubToEachLevel(benchmark::State& state) {
    RunApart(state, LevelLoads);
}
BENCHMARK(HubToEachLevel)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace qh
