#include "game/app/game_manager.h"
#include "game/match/spawning/spawn_manager.h"
#include "playthroughs/station.h"

namespace qh::playthrough {
namespace {

// A player comes through the hub's station just as the master sends the room on to another round of the same level.
// Let in a moment after the room's word, they miss it, and they load the level before the master gets there; they
// meet the others in the new round all the same.
TEST(ANewcomer, WhoComesAsTheRoomGoesOnToTheSameLevelAgainMeetsTheOthersThere) {
    Room room(3);
    room.Boot();
    const auto play = [&](int client) {
        JoinAtTheStation(room, client, kDeathmatchStation);
        room.On(client, [] {
            const Ref<Object> button = Scenes::FindObject(kDeathmatchStation)->Find("parent/play_button");
            ASSERT_TRUE(button && button->IsActive()) << "the station shows no PLAY button";
            Player().PullAt(Controller::Right, button->Position(), 1.5f);
        });
    };
    for (const int client : {0, 1}) {
        play(client);
        ASSERT_TRUE(room.UntilIn(client, "alpine_dm")) << "the station did not take client " << client;
    }
    const std::string match = room.On(0, [] { return Network::Client().Room().name; });
    // Lines so slow that the newcomer is let in after the room's word and yet loads before the master does.
    room.SetLink(0, {.delayMs = 300});
    room.SetLink(2, {.delayMs = 150});
    play(2);
    ASSERT_TRUE(room.Until(2, [] { return !Network::InRoom(); }, 20.0f)) << "the station has not taken the newcomer";

    Ref<SpawnManager> lastRound;
    room.On(0, [&] {
        lastRound = SpawnManager::Instance();
        GameManager::Instance()->SendLoadLevel("alpine_dm", false);
    });
    ASSERT_TRUE(room.Until(
        0, [&] { return SpawnManager::Instance() != lastRound && AvatarPlayer::LocalPlayerHasSpawned(); }, 20.0f))
        << "the master has not gone on";
    const int master = room.On(0, [] { return Network::LocalPlayer().ActorNumber(); });
    EXPECT_TRUE(room.Until(
        2,
        [&] {
            return Stage::Arrived("alpine_dm") && Network::Client().Room().name == match &&
                   AvatarBase::FindAvatar(Network::Client().FindPlayer(master));
        },
        20.0f))
        << "the newcomer is not with the master";
    room.On(2, [](Stage& stage) {
        EXPECT_EQ(stage.log.Count("Received OnLoadNetworkLevel"), 0) << "the newcomer heard the room's word";
    });
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh::playthrough
