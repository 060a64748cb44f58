#include "engine/base/system/files.h"
#include "engine/host/launch_options.h"
#include "engine/net/network.h"
#include "game/ai/monsters/monster_base.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/modes/horde_survival_base.h"
#include "support/room.h"
#include "support/stage.h"

namespace qh {
namespace {

// Survival at the saloon on the fast path, where the level's flow plays the three waves one after the other on every
// client and the master's starts each. The master leaves in the middle of the second wave: the next master goes on
// from that wave, not from the first, and the last wave's end ends the round.
TEST(AFastPathSurvival, GoesOnFromTheRunningWaveUnderTheNextMaster) {
    Room room(2, {.delayMs = 30});
    for (const int client : {0, 1}) {
        room.On(client, [](Stage& stage) {
            LaunchOptions::Get().scene = "saloon_survival";
            Files::Write(Files::DataDir() / "GameConfig.txt", "fast_path true");
            stage.Load("startup");
        });
    }
    ASSERT_TRUE(room.Until([] { return Network::InRoom() && AvatarPlayer::GetLocalAvatar(); }, 30.0f));
    ASSERT_TRUE(room.Until([] { return GameMode::IsValid() && GameMode::RoundStarted(); }, 15.0f));
    // The second may have come after the round's start; in the next round both have played it from its start.
    room.On(0, [] { GameMode::Get()->EndTheRound(); });
    ASSERT_TRUE(room.Until([] { return GameMode::WaitingForPlayers(); }, 40.0f));
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 15.0f));

    // The master puts the dead down as they come, which ends each wave once all of its dead have come.
    const auto clearUntil = [&](int master, const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !room.On(1, done); ++i) {
            room.On(master, [] { MonsterBase::KillAllMonsters(false, false); });
            room.Run(0.5f);
        }
        return room.On(1, done);
    };
    ASSERT_TRUE(room.Until([] { return HordeSurvivalBase::WaveIndex() == 0; }, 10.0f)) << "no first wave";
    ASSERT_TRUE(clearUntil(0, [] { return HordeSurvivalBase::WaveIndex() == 1; })) << "no second wave";
    room.Run(2.0f);

    room.Kill(0);
    ASSERT_TRUE(room.Until(1, [] { return Network::IsMasterClient(); }, 6.0f));
    bool onlyTheSecond = true;
    for (int i = 0; i < 10; ++i) {
        room.Run(0.5f);
        onlyTheSecond = onlyTheSecond && room.On(1, [] { return HordeSurvivalBase::WaveIndex() == 1; });
    }
    EXPECT_TRUE(onlyTheSecond) << "the next master started another wave than the one under way";
    EXPECT_TRUE(clearUntil(1, [] { return HordeSurvivalBase::WaveIndex() == 2; })) << "no last wave";
    EXPECT_TRUE(clearUntil(1, [] { return GameMode::RoundOver(); })) << "the last wave's end did not end the round";
    room.On(1, [] { EXPECT_EQ(HordeSurvivalBase::WaveIndex(), -1); });
}

}  // namespace
}  // namespace qh
