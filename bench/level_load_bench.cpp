#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

#include "engine/base/text.h"
#include "engine/scene/scenes.h"
#include "game/app/game_manager.h"
#include "support/square.h"

namespace qh {
namespace {

constexpr std::string_view kHub = "townhub";
constexpr std::string_view kLevels[] = {"alpine_dm",        "saloon",           "streets",      "traindepot",
                                        "trainheist",       "Courthouse_Horde", "saloon_horde", "saloon_survival",
                                        "spookytown_horde", "theater_horde"};

/// Milliseconds from the game's own call to load the scene, as a station or a flow makes it, to the end of the scene's
/// first frame.
double Load(std::string_view scene) {
    const auto start = std::chrono::steady_clock::now();
    GameManager::LoadLevel(std::string(scene));
    for (int frame = 0; frame < 72 * 10 && (Scenes::Loading() || !EqualsIgnoreCase(Scenes::ActiveName(), scene));
         ++frame) {
        OfflineLevel::Step();
    }
    if (!EqualsIgnoreCase(Scenes::ActiveName(), scene)) throw std::runtime_error(fmt::format("{} did not load", scene));
    OfflineLevel::Step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// Offline, from the hub to each match and wave level and back, each a real scene with all that its templates bring.
Figures LevelLoads() {
    const OfflineLevel hub(kHub, {});
    if (!hub.Entered()) throw std::runtime_error("no data folder");
    for (int frame = 0; frame < 72; ++frame) OfflineLevel::Step();
    Figures figures;
    double slowest = 0.0;
    double slowestBack = 0.0;
    for (const std::string_view level : kLevels) {
        const double there = Load(level);
        figures[fmt::format("{}_ms", level)] = there;
        slowest = std::max(slowest, there);
        for (int frame = 0; frame < 72; ++frame) OfflineLevel::Step();
        slowestBack = std::max(slowestBack, Load(kHub));
        for (int frame = 0; frame < 72; ++frame) OfflineLevel::Step();
    }
    figures["slowest_ms"] = slowest;
    figures["slowest_back_to_hub_ms"] = slowestBack;
    figures["peak_resident_mb"] = PeakResidentMegabytes();
    return figures;
}

void HubToEachLevel(benchmark::State& state) {
    RunApart(state, LevelLoads);
}
BENCHMARK(HubToEachLevel)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace qh
