#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>

#include "engine/console/console.h"
#include "engine/scene/loading/scenes.h"
#include "game/ai/monsters/monster_base.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/modes/horde_survival_base.h"
#include "support/apart.h"
#include "support/figures.h"
#include "support/level.h"

namespace qh {
namespace {

constexpr int kMeasuredFrames = 72 * 30;
constexpr int kMostFrames = 72 * 60 * 8;

/// A wave level as its mode plays it, with the fast path on: the one headless player fights through the game's own
/// auto player, which fires the guns it carries at the nearest of the dead or the boss, and the waves go on as the
/// level has them. One iteration is the player's frame without drawing, counted only while the boss is out in one of
/// its fighting phases, over thirty seconds of those. The player is kept invulnerable, since the waves end for good
/// once the team's lives are gone.
Figures BossWave(std::string_view level) {
    const OfflineLevel game(level, "fast_path true");
    if (!game.Entered()) throw std::runtime_error("no data folder");
    const auto keepAlive = [] {
        const Ref<AvatarPlayer> player = AvatarPlayer::GetLocalAvatar();
        if (player && !player->IsDead() && !player->IsAvatarInvulnerable()) player->SetInvulnerable(true);
    };
    for (int frame = 0; frame < 72 * 20 && HordeSurvivalBase::WaveIndex() < 0; ++frame) {
        OfflineLevel::Step();
        keepAlive();
    }
    if (HordeSurvivalBase::WaveIndex() < 0) throw std::runtime_error("the first wave did not start");
    if (!Console::Run("enable_auto_player true")) throw std::runtime_error("no auto player");

    FrameTimes times(kMeasuredFrames);
    int fewestMonsters = 1000;
    int mostMonsters = 0;
    int frame = 0;
    for (; frame < kMostFrames && int(times.Count()) < kMeasuredFrames; ++frame) {
        const bool fighting = BossFights();
        times.Step();
        keepAlive();
        if (!fighting || !BossFights()) continue;
        times.Keep();
        fewestMonsters = std::min(fewestMonsters, MonsterBase::ActiveMonsters.Count());
        mostMonsters = std::max(mostMonsters, MonsterBase::ActiveMonsters.Count());
    }
    if (times.Count() == 0) throw std::runtime_error("the boss never fought");
    Figures figures = times.Report();
    figures.insert({{"frames", double(times.Count())},
                    {"game_secs", double(frame) / 72.0},
                    {"wave", HordeSurvivalBase::WaveIndex()},
                    {"fewest_monsters", fewestMonsters},
                    {"most_monsters", mostMonsters},
                    {"peak_resident_mb", PeakResidentMegabytes()}});
    return figures;
}

void JudgeWave(benchmark::State& state) {
    RunApart(state, [] { return BossWave("Courthouse_Horde"); });
}
void BartenderWave(benchmark::State& state) {
    RunApart(state, [] { return BossWave("saloon_horde"); });
}
void SkeletonWave(benchmark::State& state) {
    RunApart(state, [] { return BossWave("spookytown_horde"); });
}
void DandyWave(benchmark::State& state) {
    RunApart(state, [] { return BossWave("theater_horde"); });
}
BENCHMARK(JudgeWave)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BartenderWave)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(SkeletonWave)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(DandyWave)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace qh
