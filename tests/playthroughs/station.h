#pragma once

#include <functional>

#include "engine/net/network.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/triggers/event_launcher.h"
#include "support/player.h"
#include "support/room.h"

namespace qh::playthrough {

/// The hub's stations, each of which launches a quick match of its mode.
constexpr std::string_view kShootoutStation = "__UI_Events__/UI_TownEvent_saloon";
constexpr std::string_view kDeathmatchStation = "__UI_Events__/UI_TownEvent_alpine_dm";
constexpr std::string_view kQuickDrawStation = "__UI_Events__/UI_TownEvent_streets";
constexpr std::string_view kRobberyStation = "__UI_Events__/UI_TownEvent_trainheist";

/// The player walks up the street to the station's board, stands still before it, beside those who came first,
/// until it counts them in.
inline void JoinAtTheStation(Room& room, int client, std::string_view station) {
    room.On(client, [&] {
        const Ref<EventLauncher> launcher = Scenes::FindObject(station)->GetComponent<EventLauncher>();
        const Object& board = launcher->GetObject();
        const float side = 0.5f * float(client) * (client % 2 == 0 ? 1.0f : -1.0f);
        const Vec3 place = board.Position() - board.Forward() * 1.0f + board.Right() * side;
        Player player;
        ASSERT_TRUE(player.WalkTo(place)) << "cannot walk to " << station;
        player.Face(board.Position() + Vec3(0.0f, 1.4f, 0.0f));
        EXPECT_TRUE(
            player.WaitUntil([&] { return launcher->JoinedPlayers().Contains(AvatarPlayer::GetLocalAvatar()); }, 3.0f))
            << "the station has not counted the player in";
    });
}

/// One player walks up to the station's board and stands still before it until it counts him in; then, after
/// `counted`, points at PLAY and holds a trigger until the station takes him. A failure is the test's.
inline void TakeTheStationAlone(Player& player, Object& station, const std::function<void()>& counted = {}) {
    const Ref<EventLauncher> launcher = station.GetComponent<EventLauncher>();
    ASSERT_TRUE(launcher) << station.Path() << " is no station";
    ASSERT_TRUE(player.WalkTo(station.Position() - station.Forward() * 1.0f)) << "cannot walk to the station";
    player.Face(station.Position() + Vec3(0.0f, 1.4f, 0.0f));
    ASSERT_TRUE(
        player.WaitUntil([&] { return launcher->JoinedPlayers().Contains(AvatarPlayer::GetLocalAvatar()); }, 3.0f))
        << "the station has not counted the player in";
    if (counted) counted();
    const Ref<Object> play = station.Find("parent/play_button");
    ASSERT_TRUE(play && play->IsActive()) << "the station shows no PLAY button";
    player.PullAt(Controller::Right, play->Position(), 1.5f);
}

/// Two players in the hub walk up to the station, the first holds PLAY for both, and the station takes them into its
/// level together, where they wait in its lobby. Gives the name of their room there; a failure is the test's.
inline std::string LaunchFromTheStation(Room& room, std::string_view station, std::string_view level) {
    JoinAtTheStation(room, 0, station);
    JoinAtTheStation(room, 1, station);
    EXPECT_TRUE(
        room.Until([&] { return Scenes::FindObject(station)->GetComponent<EventLauncher>()->GetNumJoined() == 2; }));
    room.On(0, [&] {
        const Ref<Object> play = Scenes::FindObject(station)->Find("parent/play_button");
        ASSERT_TRUE(play && play->IsActive()) << "the station shows no PLAY button";
        Player().PullAt(Controller::Right, play->Position(), 1.5f);
    });
    EXPECT_TRUE(room.UntilIn(level)) << "the station did not take both into " << level;
    const std::vector<std::string> rooms = room.Each([] { return Network::Client().Room().name; });
    EXPECT_EQ(rooms.front(), rooms.back()) << "they are in different rooms";
    EXPECT_TRUE(room.Until([] { return Network::Client().Players().size() == 2 && GameMode::WaitingForPlayers(); }));
    return rooms.front();
}

}  // namespace qh::playthrough
