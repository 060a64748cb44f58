#include "engine/base/system/files.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "game/net/net_manager.h"
#include "support/stage.h"

namespace qh {
namespace {

struct Start {
    std::string_view scene;
    bool fastPath;
    Team team;  ///< the local player's side
};

void PrintTo(const Start& start, std::ostream* out) {
    *out << start.scene << (start.fastPath ? " fast" : " lobby");
}

/// A level started as a player's settings ask, offline, where bots take the other places.
class AStart : public testing::TestWithParam<Start> {
protected:
    AStart() {
        Files::Write(Files::DataDir() / "GameConfig.txt", GetParam().fastPath ? "fast_path true" : "fast_path false");
        stage.Load(GetParam().scene);
        NetManager::TakeOffline();
    }

    static int ReadyBots() {
        int bots = 0;
        for (const Ref<AvatarBase>& avatar : GameMode::Get()->ReadyPlayers()) bots += avatar && avatar->IsBot();
        return bots;
    }
    static bool RingsAreOut() {
        const auto rings = Scenes::FindAll<ReadyUpTrigger>();
        return !rings.empty() && std::ranges::all_of(rings, [](auto& ring) { return ring->GetObject().IsActive(); });
    }

    Stage stage;
};

// The waiting flow readies the local player, the round's start fills the places with bots, and a player who stays
// from one round to the next is not readied out again.
TEST_P(AStart, SkipsTheLobbyOnlyOnTheFastPath) {
    if (!GetParam().fastPath) {
        stage.Run(13.0f);
        EXPECT_TRUE(GameMode::WaitingForPlayers()) << "nobody has readied, so nobody plays";
        EXPECT_EQ(GameMode::Get()->ReadyPlayers().Count(), 0);
        EXPECT_TRUE(RingsAreOut());
        return;
    }
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 4.0f));
    const Ref<AvatarPlayer> player = AvatarPlayer::GetLocalAvatar();
    ASSERT_TRUE(player);
    EXPECT_TRUE(GameMode::Get()->IsAvatarReady(player));
    EXPECT_EQ(player->CurrentTeam(), GetParam().team);
    ASSERT_TRUE(stage.RunUntil([] { return ReadyBots() == 7; }, 2.0f));
    EXPECT_FALSE(RingsAreOut()) << "the round puts the rings away";

    stage.Run(3.0f);
    // The next round here, as when no next level is loaded.
    GameMode::Get()->EndTheRound();
    stage.Run(4.0f);
    GameMode::Get()->SyncServerState(GameMode::ServerState::WaitingForPlayers);
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::WaitingForPlayers(); }, 2.0f));
    EXPECT_TRUE(stage.RunUntil(RingsAreOut, 1.0f));
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 4.0f));
    EXPECT_TRUE(GameMode::Get()->IsAvatarReady(player)) << "the second round's toggle took the player out";
    EXPECT_TRUE(stage.RunUntil([] { return ReadyBots() == 7; }, 2.0f));
}

// In the lobby, the bots of the free places make everyone ready and the round starts at once; the lobby's own
// count of ten seconds, which runs on, must not start it a second time.
class ALobby : public AStart {};

TEST_P(ALobby, WhereEveryPlaceIsTakenStartsTheRoundOnce) {
    int starts = 0;
    GameMode::OnRoundStarted.Subscribe(&stage, [&starts](Ref<GameMode>) { ++starts; });
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::WaitingForPlayers() && AvatarPlayer::GetLocalAvatar(); }, 3.0f));
    GameMode::Get()->SetPlayerReady(AvatarPlayer::GetLocalAvatar(), GetParam().team, true);
    GameMode::Get()->ValidateTeams();
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 3.0f)) << "all ready did not start the round";
    stage.Run(12.0f);
    EXPECT_EQ(starts, 1) << "the round was started again";
    EXPECT_GT(GameMode::ElapsedTime(), 11.0f);
}

INSTANTIATE_TEST_SUITE_P(Levels, AStart,
                         testing::Values(Start{"alpine_dm", true, Team::Undefined}, Start{"alpine_dm", false},
                                         Start{"saloon", true, Team::Red}, Start{"saloon", false},
                                         Start{"traindepot", true, Team::Red}, Start{"traindepot", false}),
                         [](const testing::TestParamInfo<Start>& info) {
                             return std::string(info.param.scene) + (info.param.fastPath ? "_fast" : "_lobby");
                         });
INSTANTIATE_TEST_SUITE_P(Levels, ALobby,
                         testing::Values(Start{"alpine_dm", false}, Start{"saloon", false, Team::Red},
                                         Start{"traindepot", false, Team::Red}),
                         [](const testing::TestParamInfo<Start>& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace qh
