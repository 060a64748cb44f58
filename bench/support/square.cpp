#include "square.h"

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "engine/base/files.h"
#include "engine/host/engine.h"
#include "engine/scene/frame.h"
#include "engine/scene/scenes.h"
#include "engine/scene/time.h"
#include "game/game.h"
#include "game/net/net_manager.h"

namespace qh {
namespace {

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    std::ranges::sort(values);
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

}  // namespace

CourthouseSquare::CourthouseSquare(std::string_view settings) {
    std::string made = std::filesystem::temp_directory_path() / "quillhaven-bench-XXXXXX";
    if (!mkdtemp(made.data())) return;
    folder = made;
    Files::SetDataDir(folder);
    if (!settings.empty()) Files::Write(Files::DataDir() / "GameConfig.txt", settings);
    InstallEngine();
    InstallGame();
    Scenes::LoadNow("Courthouse_Horde");
    NetManager::TakeOffline();
}

CourthouseSquare::~CourthouseSquare() {
    if (!folder.empty()) std::filesystem::remove_all(folder);
}

void CourthouseSquare::Step() {
    Frame::Step(Time::kFrameStep);
}

void TimeFrames(benchmark::State& state, const std::function<void()>& between) {
    std::vector<double> frameMs;
    frameMs.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CourthouseSquare::Step();
        const auto end = std::chrono::steady_clock::now();
        frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        if (between) between();
    }
    state.counters["median_ms"] = Percentile(frameMs, 0.5);
    state.counters["p99_ms"] = Percentile(frameMs, 0.99);
}

}  // namespace qh
