// Each level that a player at a desk reaches, drawn in a real window on a display of its own by the software renderer,
// as a player without a graphics card sees it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/base/system/files.h"
#include "engine/host/engine.h"
#include "engine/host/station.h"
#include "engine/render/render.h"
#include "engine/scene/frame.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/time.h"
#include "game/avatar/avatar_player.h"
#include "game/game.h"
#include "game/net/net_manager.h"
#include "support/apart.h"
#include "support/figures.h"
#include "support/level.h"
#include "support/program.h"

namespace qh {
namespace {

constexpr std::string_view kHub = "townhub";
constexpr int kSpawnFrames = 72 * 10;  ///< undrawn, at most, for the player to come to their place
constexpr int kSettleFrames = 144;     ///< undrawn, once there, to come to their place and rest
constexpr int kFirstFrames = 10;       ///< drawn and not timed, since they build the shaders and send the meshes
constexpr int kTimedFrames = 60;

std::unique_ptr<Station> station;
bool drawing = false;
double drawMs = 0.0;

void Draw() {
    if (!drawing) return;
    const auto start = std::chrono::steady_clock::now();
    station->Draw();
    drawMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// Milliseconds of processor time that every thread of the process has used, the renderer's own among them.
double ProcessCpuMs() {
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return double(used.tv_sec) * 1e3 + double(used.tv_nsec) * 1e-6;
}

void Step() {
    station->ReadInput(Time::kFrameStep);
    OfflineLevel::Step();
}

/// The level offline, as the game enters it with `--scene`, in the desk's window; from where its player first stands,
/// looking ahead.
Figures DrawLevel(std::string_view scene) {
    const DataFolder folder;
    if (folder.path.empty()) throw std::runtime_error("no data folder");
    Files::SetDataDir(folder.path);
    InstallEngine();
    InstallGame();
    station = Station::Open();
    if (!station) throw std::runtime_error("no window: see the log");
    Frame::Add(Phase::Draw, Draw);
    Scenes::LoadNow(scene);
    NetManager::TakeOffline();
    // The tutorial places its player without a spawn point.
    for (int frame = 0; frame < kSpawnFrames && !AvatarPlayer::GetLocalAvatar(); ++frame) Step();
    if (!AvatarPlayer::GetLocalAvatar()) throw std::runtime_error(fmt::format("nobody came into {}", scene));
    for (int frame = 0; frame < kSettleFrames; ++frame) Step();

    drawing = true;
    for (int frame = 0; frame < kFirstFrames; ++frame) Step();
    std::vector<double> wallMs, cpuMs, drawnMs;
    for (int frame = 0; frame < kTimedFrames; ++frame) {
        const double cpuStart = ProcessCpuMs();
        const auto start = std::chrono::steady_clock::now();
        Step();
        wallMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpuMs.push_back(ProcessCpuMs() - cpuStart);
        drawnMs.push_back(drawMs);
    }
    const Render::Stats& stats = Render::LastStats();
    Figures figures{{"median_ms", Percentile(wallMs, 0.5)}, {"p99_ms", Percentile(wallMs, 0.99)},
                    {"draw_ms", Percentile(drawnMs, 0.5)},  {"cpu_ms", Percentile(cpuMs, 0.5)},
                    {"renderers", stats.renderers},         {"draw_calls", stats.drawCalls},
                    {"triangles", stats.triangles}};
    if (const char* pictures = std::getenv("QUILLHAVEN_PICTURE_DIR")) {
        Render::SaveScreenshot(std::filesystem::path(pictures) / fmt::format("draw_{}.png", scene));
    }
    return figures;
}

/// The display, which every level's process shares; started with the first of them.
void StartDisplay() {
    static const std::unique_ptr<VirtualDisplay> display = [] {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        // The rasteriser's threads, one for each core, would spread a frame's work over a machine that others share;
        // on the one thread of the game a frame is its work alone. Set, it is kept.
        setenv("LP_NUM_THREADS", "0", 0);
        return std::make_unique<VirtualDisplay>();
    }();
}

/// Each level's median frame, on the wall and on the processor clocks of all threads, which a busy machine disturbs
/// less.
std::map<std::string, double> wallMedians;
std::map<std::string, double> cpuMedians;

void DrawAtTheDesk(benchmark::State& state, std::string_view scene) {
    try {
        StartDisplay();
    } catch (const std::runtime_error& error) {
        return state.SkipWithError(error.what());
    }
    RunApart(state, [scene] { return DrawLevel(scene); });
    if (!state.counters.contains("median_ms")) return;
    wallMedians[std::string(scene)] = state.counters["median_ms"];
    cpuMedians[std::string(scene)] = state.counters["cpu_ms"];
}
BENCHMARK_CAPTURE(DrawAtTheDesk, townhub, "townhub")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(DrawAtTheDesk, tutorial, "tutorial")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(DrawAtTheDesk, range, "range")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(DrawAtTheDesk, boneyard, "boneyard")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(DrawAtTheDesk, alpine_dm, "alpine_dm")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(DrawAtTheDesk, saloon, "saloon")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(DrawAtTheDesk, streets, "streets")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(DrawAtTheDesk, traindepot, "traindepot")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(DrawAtTheDesk, trainheist, "trainheist")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(DrawAtTheDesk, Courthouse_Horde, "Courthouse_Horde")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(DrawAtTheDesk, saloon_horde, "saloon_horde")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(DrawAtTheDesk, saloon_survival, "saloon_survival")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(DrawAtTheDesk, spookytown_horde, "spookytown_horde")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(DrawAtTheDesk, theater_horde, "theater_horde")->Iterations(1)->Unit(benchmark::kSecond);

/// The slowest of the levels drawn above against the hub, on either clock; the label names them.
void SlowestAgainstTheHub(benchmark::State& state) {
    for (auto _ : state) {
    }
    if (!wallMedians.contains(std::string(kHub)) || wallMedians.size() < 2) {
        return state.SkipWithError("the hub and another level must be drawn first");
    }
    std::string label;
    for (const auto& [clock, medians] : {std::pair("", &wallMedians), {"_cpu", &cpuMedians}}) {
        const auto slowest = std::ranges::max_element(*medians, {}, [](const auto& level) { return level.second; });
        const double hub = medians->at(std::string(kHub));
        label += fmt::format("{}{}", label.empty() ? "" : ", ", slowest->first);
        state.counters[fmt::format("slowest{}_ms", clock)] = slowest->second;
        state.counters[fmt::format("hub{}_ms", clock)] = hub;
        state.counters[fmt::format("times_the_hub{}", clock)] = slowest->second / hub;
    }
    state.SetLabel(label);
}
BENCHMARK(SlowestAgainstTheHub)->Iterations(1);

}  // namespace
}  // namespace qh
