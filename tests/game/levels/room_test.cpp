#include "support/room.h"
#include "engine/base/system/files.h"
#include "engine/console/console.h"
#include "engine/host/launch_options.h"
#include "engine/net/network.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/match/game_mode.h"
#include "game/match/game_variables_manager.h"
#include "game/net/net_manager.h"
#include "game/ui/menus/ui_radial_button.h"
#include "support/stage.h"

namespace qh {
namespace {

using testing::ElementsAre;

/// The words of a text, or "(not shown)".
std::string Shown(std::string_view path) {
    const Ref<Object> object = Scenes::FindObject(path);
    const Ref<TextMesh> text = object ? object->GetComponent<TextMesh>() : nullptr;
    return text && object->IsActive() ? text->Text() : "(not shown)";
}

int HumansInTheMatch() {
    int humans = 0;
    for (const Ref<AvatarBase>& avatar : GameMode::Get()->ReadyPlayers()) humans += avatar && !avatar->IsBot();
    return humans;
}

// Three players ready up in the saloon's lobby and play with bots; the master leaves for town through the pause
// menu in the middle of the round, and the other two play on under the next master.
TEST(LeavingAMatch, TheMasterOfThreeGoesHomeAndTheOtherTwoPlayOn) {
    Room room(3, {.delayMs = 30});
    for (const int client : {0, 1, 2}) {
        room.On(client, [](Stage& stage) {
            LaunchOptions::Get().scene = "saloon";
            Files::Write(Files::DataDir() / "GameConfig.txt", "fast_path false");
            stage.Load("startup");
        });
        ASSERT_TRUE(room.Until(client, [] { return Network::InRoom() && AvatarPlayer::GetLocalAvatar(); }));
    }
    ASSERT_TRUE(room.Until([] { return GameMode::WaitingForPlayers(); }));
    // As the side's button on the lobby board does.
    room.Each([&] { GameMode::Get()->TogglePlayerReady(AvatarPlayer::GetLocalAvatar(), Team(1 + room.Me() % 2)); });
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 15.0f));
    ASSERT_TRUE(room.Until([] { return GameMode::Get()->ReadyPlayers().Count() == 8; }, 3.0f));
    EXPECT_THAT(room.Each(Network::IsMasterClient), ElementsAre(true, false, false));
    room.Run(8.0f);

    room.On(0, [] {
        GameManager::Instance()->ShowPauseMenu();
        ActionFlow::Find(GameManager::Instance()->pauseMenuYesHomeButton->GetObject(), "activated")->StartActions();
    });
    ASSERT_TRUE(room.Until(0, [] { return Scenes::ActiveName() == "townhub"; }, 10.0f));
    room.On(0, [](Stage& stage) {
        EXPECT_EQ(stage.log.Count("[ReturnToTown] Handing off master client"), 1);
        EXPECT_FALSE(GameMode::IsValid()) << "the hub has no match";
    });
    ASSERT_TRUE(room.Until(1, [] { return Network::IsMasterClient(); }, 5.0f));

    const auto kills = [&] {
        return room.Each([] {
            const auto& calls = Network::CallCounts();
            return calls.contains("OnKillPlayer") ? calls.at("OnKillPlayer") : 0;
        });
    };
    const std::vector<int> before = kills();
    room.Run(30.0f);
    const std::vector<int> after = kills();
    for (const int client : {1, 2}) {
        room.On(client, [&] {
            EXPECT_TRUE(GameMode::RoundStarted() || GameMode::RoundOver()) << client;
            EXPECT_EQ(HumansInTheMatch(), 2) << client;
            EXPECT_EQ(NetManager::GetPlayerCount(), 2) << client;
        });
        EXPECT_GT(after[client], before[client]) << "nobody fights on at client " << client;
    }
}

// On the fast path a second player who arrives in the middle of the round is put in it, on the side it asks for.
TEST(AFastPathRoom, TakesAPlayerWhoArrivesLateIntoTheRound) {
    Room room(2, {.delayMs = 30});
    const auto arrive = [&](int client) {
        room.On(client, [](Stage& stage) {
            LaunchOptions::Get().scene = "saloon";
            Files::Write(Files::DataDir() / "GameConfig.txt", "fast_path true");
            stage.Load("startup");
        });
        return room.Until(client, [] { return Network::InRoom() && AvatarPlayer::GetLocalAvatar(); });
    };
    ASSERT_TRUE(arrive(0));
    ASSERT_TRUE(room.Until(0, [] { return GameMode::RoundStarted(); }, 6.0f));
    room.Run(5.0f);
    ASSERT_TRUE(arrive(1));
    EXPECT_TRUE(room.Until(1, [] { return GameMode::Get()->IsAvatarReady(AvatarPlayer::GetLocalAvatar()); }, 6.0f));
    room.Run(1.0f);
    room.Each([&] {
        EXPECT_TRUE(GameMode::RoundStarted()) << room.Me();
        EXPECT_EQ(HumansInTheMatch(), 2) << room.Me();
        EXPECT_EQ(GameMode::Get()->ReadyPlayers().Count(), 8) << "a bot made room at " << room.Me();
    });
    EXPECT_EQ(room.On(1, [] { return int(AvatarPlayer::GetLocalAvatar()->CurrentTeam()); }), int(Team::Red));
}

// At the end of a round the board names the next level, and the master takes the whole room there: everyone arrives
// in the same room with a figure again, on the side they played on, and plays on. The time limit shown is the one in
// force.
TEST(AFinishedRound, TakesTheRoomToTheNextLevelTogether) {
    Room room(2, {.delayMs = 30});
    for (const int client : {0, 1}) {
        room.On(client, [](Stage& stage) {
            LaunchOptions::Get().scene = "saloon";
            Files::Write(Files::DataDir() / "GameConfig.txt", "fast_path false");
            stage.Load("startup");
        });
        ASSERT_TRUE(room.Until(client, [] { return Network::InRoom() && AvatarPlayer::GetLocalAvatar(); }));
    }
    ASSERT_TRUE(room.Until([] { return GameMode::WaitingForPlayers(); }));
    const auto side = [&] { return Team(1 + room.Me() % 2); };
    room.Each([&] { GameMode::Get()->TogglePlayerReady(AvatarPlayer::GetLocalAvatar(), side()); });
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted() && HumansInTheMatch() == 2; }, 15.0f));
    const std::string roomName = room.On(0, NetManager::GetRoomName);
    room.Each([] {
        EXPECT_TRUE(Console::Run("default_round_timeout_secs 4"));
        EXPECT_EQ(GameVariablesManager::DefaultRoundTimeOut(), 4.0f) << "the shared limit is not the one in force";
    });
    ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 8.0f));
    ASSERT_TRUE(room.Until([] { return Shown("Match/Panels/NextMap/Board/Map") == "TRAIN DEPOT"; }, 6.0f));

    ASSERT_TRUE(room.Until([] { return Scenes::ActiveName() == "traindepot"; }, 20.0f));
    EXPECT_TRUE(room.Until([] { return AvatarPlayer::GetLocalAvatar() && GameMode::RoundStarted(); }, 15.0f));
    EXPECT_TRUE(room.Until([] { return HumansInTheMatch() == 2; }, 3.0f));
    room.Each([&](Stage& stage) {
        EXPECT_EQ(NetManager::GetRoomName(), roomName) << room.Me();
        EXPECT_EQ(HumansInTheMatch(), 2) << room.Me();
        EXPECT_EQ(AvatarPlayer::GetLocalAvatar()->CurrentTeam(), side()) << room.Me();
        EXPECT_EQ(stage.log.Count("[GameManager] Master client initiating scene change to -> traindepot"),
                  room.Me() == 0 ? 1 : 0);
        EXPECT_EQ(stage.log.Count("[GameManager] Received OnLoadNetworkLevel( traindepot )"), 1);
        EXPECT_FALSE(stage.log.Contains("DropInNetworkPlayer failed"));
    });
}

// The master takes the room on to the next round's level and its line goes dead there once it has opened the lobby,
// before it has given the other a place: the other, master now, gives itself one and starts the round.
TEST(AFinishedRound, WhoseMasterGoesAtTheNextLevelBeforeGivingPlacesStartsThereUnderTheNext) {
    Room room(2, {.delayMs = 30});
    for (const int client : {0, 1}) {
        room.On(client, [](Stage& stage) {
            LaunchOptions::Get().scene = "alpine_dm";
            Files::Write(Files::DataDir() / "GameConfig.txt", "fast_path true");
            stage.Load("startup");
        });
        ASSERT_TRUE(room.Until(client, [] { return Network::InRoom() && AvatarPlayer::GetLocalAvatar(); }));
    }
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted() && HumansInTheMatch() == 2; }, 15.0f));
    room.Each([] { EXPECT_TRUE(Console::Run("default_round_timeout_secs 4")); });
    ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 8.0f));
    // In the next level's lobby, before the master's answer to the request for a place has come.
    const auto inTheLobbyWithoutAPlace = [](Stage& stage) {
        return stage.log.Contains("Received OnLoadNetworkLevel") && GameMode::IsValid() &&
               GameMode::WaitingForPlayers() && !AvatarPlayer::LocalPlayerHasSpawned();
    };
    for (int frame = 0; frame < 3000 && !room.On(1, inTheLobbyWithoutAPlace); ++frame) room.Step();
    ASSERT_TRUE(room.On(1, inTheLobbyWithoutAPlace));
    room.Kill(0);

    ASSERT_TRUE(room.Until(1, Network::IsMasterClient, 15.0f));
    EXPECT_TRUE(room.Until(1, [] { return Stage::Arrived("alpine_dm") && GameMode::RoundStarted(); }, 20.0f));
    room.On(1, [] {
        EXPECT_TRUE(GameMode::Get()->IsAvatarReady(AvatarPlayer::GetLocalAvatar())) << "the player is not in the round";
    });
}

// The lobby board's LEAVE leaves the room through the same steps, and loads the hub.
TEST(LeavingAMatch, TheLobbysLeaveButtonGoesHome) {
    Stage stage;
    stage.Load("alpine_dm");
    NetManager::TakeOffline();
    const auto leave = [] { return Scenes::FindObject("Match/Panels/Lobby/Board/exit_button"); };
    ASSERT_TRUE(stage.RunUntil([&] { return bool(leave()); }, 3.0f)) << "the lobby shows no LEAVE";
    const Ref<Object> button = leave();
    ActionFlow::Find(button, "activated")->StartActions();
    ASSERT_TRUE(stage.RunUntil([] { return Scenes::ActiveName() == "townhub"; }, 5.0f));
    EXPECT_EQ(stage.log.Count("[ReturnToTown] ReturnToTown complete"), 1);
}

}  // namespace
}  // namespace qh
