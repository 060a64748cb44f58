#include <benchmark/benchmark.h>

#include <algorithm>

#include "game/ai/monsters/monster_base.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/modes/horde.h"
#include "support/figures.h"
#include "support/level.h"

namespace qh {
namespace {

/// The Horde on the courthouse square, as its mode plays it: the fast path starts the round, and its crossfire wave,
/// widened to keep sixteen ghouls, two lobbers and two snipers alive at once, is spawned by the director about the one
/// headless player; the level's boss stays away. One iteration is one frame without drawing, once twenty of the dead
/// are about.
///
/// The settings turn on the developer's "invulnerable" for the player: once the only player is down, every monster
/// has nobody left to go for and goes, and the director starts again when the player is back.
void HordeFrameWithTwentyMonsters(benchmark::State& state) {
    const CourthouseSquare square("fast_path true\ncommand_overrides invulnerable true");
    if (!square.Entered()) return state.SkipWithError("no data folder");
    const auto step = [] { CourthouseSquare::Step(); };
    for (int frame = 0; frame < 72 * 10 && !GameMode::Get<Horde>(); ++frame) step();
    const Ref<Horde> mode = GameMode::Get<Horde>();
    if (!mode) return state.SkipWithError("the mode did not start");
    // The dead alone: no wave brings the level's boss.
    for (HordeSurvivalBase::Wave& each : mode->waves) each.bossMetaState = EBossMetaState::None;
    for (int frame = 0; frame < 72 * 10 && HordeSurvivalBase::WaveIndex() < 0; ++frame) step();
    if (HordeSurvivalBase::WaveIndex() < 0) return state.SkipWithError("the round did not start");
    if (!AvatarPlayer::cmdInvulnerable.Get()) return state.SkipWithError("the settings did not make the player immune");

    // The first wave of three sets without a boss: ghouls, the crates' lobber and the tower's sniper.
    int index = -1;
    for (size_t i = 0; i < mode->waves.size() && index < 0; ++i) {
        const HordeSurvivalBase::Wave& candidate = mode->waves[i];
        if (candidate.sets.size() == 3 && candidate.bossMetaState == EBossMetaState::None) index = int(i);
    }
    if (index < 0) return state.SkipWithError("the square has no wave of three sets without a boss");
    HordeSurvivalBase::Wave& wave = mode->waves[size_t(index)];
    wave.maxWaveTime = 0.0f;
    for (const auto& [set, most] : {std::pair{wave.sets[0], 16}, {wave.sets[1], 2}, {wave.sets[2], 2}}) {
        set->maxActiveMonsters = most;
        set->maxMonstersPerWave = 1000;
        set->delayBetweenSpawnsSecs = {0.2f, 0.4f};
    }
    if (!mode->StartWave(index)) return state.SkipWithError("the wave did not start");
    for (int frame = 0; frame < 72 * 60 && MonsterBase::ActiveMonsters.Count() < 20; ++frame) step();
    if (MonsterBase::ActiveMonsters.Count() < 20) return state.SkipWithError("the director did not bring twenty");
    for (int frame = 0; frame < 72 * 5; ++frame) step();  // the last of them rise and set off

    int fewest = MonsterBase::ActiveMonsters.Count();
    TimeFrames(state, [&fewest] { fewest = std::min(fewest, MonsterBase::ActiveMonsters.Count()); });
    state.counters["live_monsters"] = double(MonsterBase::ActiveMonsters.Count());
    state.counters["fewest_live"] = double(fewest);
    state.counters["wave"] = HordeSurvivalBase::WaveIndex();
}
// Thirty seconds ("fewest_live" tells whether the measured frames had all twenty).
BENCHMARK(HordeFrameWithTwentyMonsters)->Unit(benchmark::kMicrosecond)->Iterations(72 * 30);

}  // namespace
}  // namespace qh
