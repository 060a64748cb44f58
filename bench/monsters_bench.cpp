#include <benchmark/benchmark.h>

#include "engine/net/network.h"
#include "game/ai/monsters/monster_base.h"
#include "game/ai/monsters/monster_spawn.h"
#include "game/avatar/avatar_player.h"
#include "support/figures.h"
#include "support/level.h"

namespace qh {
namespace {

/// The courthouse square with twenty of the dead about the one headless player: sixteen ghouls that rise on the
/// terrace and the square, drop off the terrace, walk up and club the player, a lobber throwing from the crates and a
/// sniper firing from the tower, and one more of each on the square's far side. One iteration is one frame without
/// drawing.
void FrameWithTwentyMonsters(benchmark::State& state) {
    const CourthouseSquare square;
    if (!square.Entered()) return state.SkipWithError("no data folder");
    const auto step = CourthouseSquare::Step;
    for (int frame = 0; frame < 72 * 10 && !AvatarPlayer::GetLocalAvatar(); ++frame) step();
    if (!AvatarPlayer::GetLocalAvatar()) return state.SkipWithError("the player did not arrive");

    const auto spawn = [](std::string_view name, Vec3 at, Quat facing, MonsterBase::SpawnAnim anim) {
        const Ref<Object> made = Network::InstantiateRoomObject(name, at, facing);
        const Ref<MonsterBase> monster = made ? made->GetComponent<MonsterBase>() : nullptr;
        if (!monster) return false;
        monster->InitSpawn(MonsterBase::SpawnedFrom::Network, anim, 0.0f, false, false, false);
        return true;
    };
    int live = 0;
    for (int i = 0; i < 16; ++i) {
        const bool terrace = i % 2 == 0;
        const Vec3 at = terrace ? Vec3(-6.0f + 1.7f * float(i / 2), 2.0f, 13.0f)
                                : Vec3(-9.0f + 2.4f * float(i / 2), 0.0f, 6.0f + float(i % 4));
        live += spawn("Monsters/Ghoul", at, AngleAxis(180.0f, kUp), MonsterBase::SpawnAnim::SpawnClimbUp);
    }
    for (const float side : {-1.0f, 1.0f}) {
        live += spawn("Monsters/Lobber", Vec3(8.4f * side, 0, 5.6f), AngleAxis(180.0f - 55.0f * side, kUp),
                      MonsterBase::SpawnAnim::SpawnDefault);
        live += spawn("Monsters/Sniper", Vec3(9.0f * side, side > 0 ? 3.2f : 0.0f, 7.5f),
                      AngleAxis(180.0f - 45.0f * side, kUp), MonsterBase::SpawnAnim::SpawnDefault);
    }
    if (live != 20) return state.SkipWithError("not every monster came");
    for (int frame = 0; frame < 72 * 5; ++frame) step();  // they rise and set off

    TimeFrames(state);
    state.counters["live_monsters"] = double(MonsterBase::ActiveMonsters.Count());
    int busy = 0;
    for (const Ref<MonsterBase>& monster : MonsterBase::ActiveMonsters) {
        const MonsterBase::State now = monster->CurrentStateId();
        busy += now != MonsterBase::State::Dormant && now != MonsterBase::State::Spawn;
    }
    state.counters["past_their_spawn"] = busy;
}
BENCHMARK(FrameWithTwentyMonsters)->Unit(benchmark::kMicrosecond)->Iterations(72 * 20);

}  // namespace
}  // namespace qh
