#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/system/files.h"
#include "engine/graph/blackboard.h"
#include "engine/host/engine.h"
#include "engine/net/network.h"
#include "engine/scene/frame.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/time.h"
#include "game/avatar/avatar_base.h"
#include "game/game.h"
#include "game/match/game_mode.h"
#include "game/net/net_manager.h"
#include "support/allocations.h"
#include "support/figures.h"
#include "support/level.h"
#include "support/peer_arena.h"

namespace qh {
namespace {

/// Levels entered so far. A room goes on to the next level after each round's board, and building and entering one
/// makes every object of it anew, so a frame in which a level is on its way or enters counts as one in which things
/// spawn.
int levelsEntered = 0;

void CountLevel(Object&, LoadMode) {
    ++levelsEntered;
}

/// Each avatar's life and place, which change when it dies or spawns; in a list kept for it, so that reading them
/// allocates nothing.
void ReadLives(std::vector<std::pair<bool, int>>& lives) {
    lives.clear();
    for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) {
        if (avatar) lives.emplace_back(avatar->IsDead(), avatar->SpawnIndex());
    }
}

/// The remote calls run or sent here so far: a shot, a reload, a hit, a kill or a respawn each makes one. A call to
/// the others alone runs nowhere here, yet is as loud as one that does.
int CallsMade() {
    int calls = Network::CallsSent();
    for (const auto& [name, count] : Network::CallCounts()) calls += count;
    return calls;
}

/// What happened in a frame, the first that applies in this order: a level was on its way or entered, an avatar died,
/// one spawned, a remote call was made (a shot, a reload, a hit), or none of these.
enum class FrameKind { level, death, spawn, call, rest, count };
constexpr const char* kFrameKindNames[] = {"level", "death", "spawn", "call", "rest"};

FrameKind KindOf(const std::vector<std::pair<bool, int>>& lives, const std::vector<std::pair<bool, int>>& livesBefore,
                 bool loading, bool entered, bool called) {
    if (loading || entered) return FrameKind::level;
    bool died = false;
    bool spawned = lives.size() != livesBefore.size();
    for (size_t i = 0; i < std::min(lives.size(), livesBefore.size()); ++i) {
        died |= lives[i].first && !livesBefore[i].first;
        spawned |= (!lives[i].first && livesBefore[i].first) || lives[i].second != livesBefore[i].second;
    }
    if (died) return FrameKind::death;
    if (spawned) return FrameKind::spawn;
    return called ? FrameKind::call : FrameKind::rest;
}

/// The processor seconds that this process has used, in all its threads.
double ProcessCpuSecs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto secs = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) * 1e-6; };
    return secs(usage.ru_utime) + secs(usage.ru_stime);
}

/// The mining camp as a headless player on the fast path meets it: one player and seven bots who roam, fetch guns from
/// the stands and fight until the round ends at the kill count or the time limit, the board names the next level and
/// the room goes on to it. One iteration is one frame without drawing, over ten minutes of play. A frame is quiet
/// when, in it and in the frame before, no avatar died or spawned, no level was on its way or entered and no remote
/// call was made: nobody fired, reloaded, hit, died or came back. Each frame is also counted by its kind (KindOf):
/// `KIND_frames` and `KIND_share`, the kind's share of all frames' processor time, with `KIND_mean_cpu_ms`, show where
/// the time over the mean frame goes.
///
/// The peer arena server of the same size runs beside it, on the same machine at the same time, as a yardstick:
/// `sim_s_per_cpu_s` is ours, `peer_sim_s_per_cpu_s` the peer's over the same stretch, and `over_peer` the one over
/// the other. QH_BENCH_PEER=0 leaves the peer out; so does a machine that cannot install it.
void FrameOfAFullDeathmatch(benchmark::State& state) {
    const DataFolder folder;
    if (folder.path.empty()) return state.SkipWithError("no data folder");
    const char* wantsPeer = std::getenv("QH_BENCH_PEER");
    std::unique_ptr<PeerArena> peer;
    if (!(wantsPeer && std::string_view(wantsPeer) == "0")) {
        peer = std::make_unique<PeerArena>();
        if (!peer->Running()) std::fprintf(stderr, "No peer: %s\n", peer->Problem().c_str());
    }
    Files::SetDataDir(folder.path);
    InstallEngine();
    InstallGame();
    Scenes::OnEntering.Subscribe(&CountLevel);
    Scenes::LoadNow("alpine_dm");
    Blackboard::FindGlobal("levelGlobals")->SetValue("fastPath", true);
    NetManager::TakeOffline();
    const auto step = [] { Frame::Step(Time::kFrameStep); };
    for (int frame = 0; frame < 72 * 20 && !(GameMode::RoundStarted() && GameMode::Get()->ReadyPlayers().Count() == 8);
         ++frame) {
        step();
    }
    if (!GameMode::RoundStarted()) return state.SkipWithError("the round did not start");
    for (int frame = 0; frame < 72 * 10; ++frame) step();  // the bots spread out and arm themselves

    FrameTimes times(size_t(state.max_iterations));
    std::vector<double> quietAllocations;
    quietAllocations.reserve(size_t(state.max_iterations));
    std::vector<double> quietCpuMs;
    quietCpuMs.reserve(size_t(state.max_iterations));
    std::vector<std::pair<bool, int>> lives;
    std::vector<std::pair<bool, int>> livesBefore;
    lives.reserve(64);
    livesBefore.reserve(64);
    ReadLives(livesBefore);
    const int levelsAtStart = levelsEntered;
    int quietFramesAllocating = 0;
    bool lastQuiet = false;
    constexpr auto kKinds = size_t(FrameKind::count);
    std::array<double, kKinds> kindCpuMs{};
    std::array<int, kKinds> kindFrames{};
    std::optional<PeerStretch> peerStretch;
    if (peer && peer->Running()) peerStretch.emplace(*peer);
    const double cpuStart = ProcessCpuSecs();
    for (auto _ : state) {
        const int callsBefore = CallsMade();
        const int levelsBefore = levelsEntered;
        const bool loadingBefore = Scenes::Loading();
        const int64_t allocationsBefore = Allocations();
        times.Step();
        times.Keep();
        const auto allocated = double(Allocations() - allocationsBefore);
        ReadLives(lives);
        const bool quiet = lives == livesBefore && CallsMade() == callsBefore && levelsEntered == levelsBefore &&
                           !loadingBefore && !Scenes::Loading();
        const auto kind = size_t(KindOf(lives, livesBefore, loadingBefore || Scenes::Loading(),
                                        levelsEntered != levelsBefore, CallsMade() != callsBefore));
        kindCpuMs[kind] += times.LastCpuMs();
        ++kindFrames[kind];
        std::swap(lives, livesBefore);
        if (quiet && lastQuiet) {
            quietAllocations.push_back(allocated);
            quietCpuMs.push_back(times.LastCpuMs());
            quietFramesAllocating += allocated > 0.0;
        }
        lastQuiet = quiet;
    }
    const double simSecsPerCpuSec = double(times.Count()) * double(Time::kFrameStep) / (ProcessCpuSecs() - cpuStart);
    state.counters["sim_s_per_cpu_s"] = simSecsPerCpuSec;
    if (peerStretch) {
        const double peerFigure = peerStretch->SimSecsPerCpuSec();
        state.counters["peer_sim_s_per_cpu_s"] = peerFigure;
        state.counters["over_peer"] = peerFigure > 0.0 ? simSecsPerCpuSec / peerFigure : 0.0;
        state.counters["peer_peak_resident_mb"] = peer->PeakResidentMegabytes();
    }
    for (const auto& [name, value] : times.Report()) state.counters[name] = value;
    double allCpuMs = 0.0;
    for (double ms : kindCpuMs) allCpuMs += ms;
    for (size_t kind = 0; kind < kKinds; ++kind) {
        const std::string name = kFrameKindNames[kind];
        state.counters[name + "_frames"] = kindFrames[kind];
        state.counters[name + "_share"] = allCpuMs > 0.0 ? kindCpuMs[kind] / allCpuMs : 0.0;
        state.counters[name + "_mean_cpu_ms"] = kindFrames[kind] > 0 ? kindCpuMs[kind] / kindFrames[kind] : 0.0;
    }
    state.counters["mean_cpu_ms"] = allCpuMs / double(std::max<size_t>(times.Count(), 1));
    state.counters["quiet_frames"] = double(quietAllocations.size());
    state.counters["quiet_frames_allocating"] = quietFramesAllocating;
    state.counters["quiet_median_cpu_ms"] = Percentile(quietCpuMs, 0.5);
    state.counters["quiet_p99_cpu_ms"] = Percentile(quietCpuMs, 0.99);
    state.counters["quiet_median_allocations"] = Percentile(quietAllocations, 0.5);
    state.counters["quiet_max_allocations"] = Percentile(quietAllocations, 1.0);
    state.counters["peak_resident_mb"] = PeakResidentMegabytes();
    state.counters["levels_entered"] = levelsEntered - levelsAtStart;
    state.counters["ready"] = GameMode::IsValid() ? double(GameMode::Get()->ReadyPlayers().Count()) : 0.0;
}
BENCHMARK(FrameOfAFullDeathmatch)->Unit(benchmark::kMicrosecond)->Iterations(72 * 60 * 10);

}  // namespace
}  // namespace qh
