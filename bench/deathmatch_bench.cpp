#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/jobs.h"
#include "engine/graph/blackboard.h"
#include "engine/host/engine.h"
#include "engine/scene/frame.h"
#include "engine/scene/scenes.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/avatar/avatar_base.h"
#include "game/game.h"
#include "game/match/game_mode.h"
#include "game/match/item_spawner.h"
#include "game/net/net_manager.h"
#include "game/weapons/bullets/bullet.h"
#include "support/allocations.h"

namespace qh {
namespace {

using Clock = std::chrono::steady_clock;

/// What changes when something spawns or dies: who is dead, which stands hold a gun, what each bot holds.
std::vector<int> Happenings() {
    std::vector<int> state;
    for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) state.push_back(avatar && avatar->IsDead());
    for (const Ref<AvatarBot>& bot : AvatarBot::allBots) state.push_back(bot ? int(bot->CurrentWeaponRating()) : -2);
    for (const Ref<ItemSpawner>& stand : Scenes::FindAll<ItemSpawner>()) state.push_back(stand->IsAvailable());
    return state;
}

/// Bullets in flight: a shot takes one from the pool.
size_t Bullets() {
    return Scenes::FindAll<Bullet>().size();
}

/// The peak of this process's resident memory, in megabytes.
float PeakMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::stof(line.substr(6)) / 1024.0f;
    }
    return 0.0f;
}

float Percentile(std::vector<float> values, float fraction) {
    if (values.empty()) return 0.0f;
    const auto nth = values.begin() + CeilToInt(fraction * float(values.size())) - 1;
    std::ranges::nth_element(values, nth);
    return *nth;
}

/// The mining camp on the fast path, as a headless run plays it: the local player readies, seven bots fill the
/// places, and every frame of the round is stepped without drawing. Each iteration is one frame.
void DeathmatchInTheCamp(benchmark::State& state) {
    std::string folder = std::filesystem::temp_directory_path() / "quillhaven-bench-XXXXXX";
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("cannot make a data folder");
        return;
    }
    Files::SetDataDir(folder);
    InstallEngine();
    InstallGame();
    Jobs::SetImmediate(true);
    Scenes::LoadNow("alpine_dm");
    Blackboard::FindGlobal("levelGlobals")->SetValue("fastPath", true);
    NetManager::TakeOffline();
    for (int frame = 0; frame < 72 * 10 && !GameMode::RoundStarted(); ++frame) Frame::Step(Time::kFrameStep);
    for (int frame = 0; frame < 72 * 5; ++frame) Frame::Step(Time::kFrameStep);  // past the grace time
    if (!GameMode::RoundStarted() || GameMode::Get()->ReadyPlayers().Count() != 8) {
        state.SkipWithError("the round did not start with eight");
        return;
    }

    std::vector<float> milliseconds;
    milliseconds.reserve(state.max_iterations);
    int64_t quietAllocations = 0, quietFrames = 0, eventfulFrames = 0, worstQuiet = 0;
    int64_t silentAllocations = 0, silentFrames = 0, worstSilent = 0;
    std::vector<int> before = Happenings();
    size_t flying = Bullets();
    for (auto _ : state) {
        const int64_t allocations = Allocations();
        const Clock::time_point start = Clock::now();
        Frame::Step(Time::kFrameStep);
        milliseconds.push_back(std::chrono::duration<float, std::milli>(Clock::now() - start).count());
        const int64_t made = Allocations() - allocations;

        state.PauseTiming();
        std::vector<int> after = Happenings();
        const size_t flew = std::exchange(flying, Bullets());
        if (after == before) {
            ++quietFrames;
            quietAllocations += made;
            worstQuiet = std::max(worstQuiet, made);
            if (flew == 0 && flying == 0) {
                ++silentFrames;
                silentAllocations += made;
                worstSilent = std::max(worstSilent, made);
            }
        } else {
            ++eventfulFrames;
        }
        before = std::move(after);
        state.ResumeTiming();
    }
    state.counters["median_ms"] = Percentile(milliseconds, 0.5f);
    state.counters["p99_ms"] = Percentile(milliseconds, 0.99f);
    state.counters["quiet_frames"] = float(quietFrames);
    state.counters["eventful_frames"] = float(eventfulFrames);
    state.counters["quiet_allocations"] = float(quietAllocations);
    state.counters["worst_quiet_frame_allocations"] = float(worstQuiet);
    // Of the quiet frames, those in which no bullet flew either.
    state.counters["silent_frames"] = float(silentFrames);
    state.counters["silent_allocations"] = float(silentAllocations);
    state.counters["worst_silent_frame_allocations"] = float(worstSilent);
    state.counters["kills"] = float(GameMode::TotalKills());
    state.counters["peak_MB"] = PeakMegabytes();
    Application::Shutdown();
    std::filesystem::remove_all(folder);
}
BENCHMARK(DeathmatchInTheCamp)->Unit(benchmark::kMillisecond)->Iterations(72 * 180);

}  // namespace
}  // namespace qh
