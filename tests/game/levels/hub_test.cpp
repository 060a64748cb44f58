#include "engine/graph/blackboard.h"
#include "engine/net/backend.h"
#include "engine/net/network.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/localization.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/hands/hand_controller.h"
#include "game/match/game_mode.h"
#include "game/match/score/card.h"
#include "game/match/triggers/event_launcher.h"
#include "game/net/net_manager.h"
#include "game/net/server_that_never_creates.h"
#include "game/net/town.h"
#include "game/platform/platform.h"
#include "game/ui/menus/ui_event_state.h"
#include "game/ui/menus/ui_radial_button.h"
#include "game/weapons/guns/utility/menu_gun.h"
#include "support/player.h"

namespace qh {
namespace {

constexpr std::string_view kDeathmatch = "UI_TownEvent_alpine_dm";
constexpr std::string_view kShootout = "UI_TownEvent_saloon";
constexpr std::string_view kPrivate = "UI_TownEvent_private";

UIEventState& Station(std::string_view name) {
    return *Scenes::FindObject(fmt::format("__UI_Events__/{}", name))->GetComponent<UIEventState>();
}
Object& Part(std::string_view station, std::string_view path) {
    return *Station(station).GetObject().Find(path);
}
std::string Words(std::string_view station, std::string_view path) {
    return Part(station, path).GetComponent<TextMesh>()->Text();
}
/// On the ground this far in front of the station's board.
Vec3 InFront(std::string_view station, float metres) {
    const UIEventState& board = Station(station);
    return board.Position() - board.Forward() * metres;
}

/// What a player does at a station: step up to it, and point at its parts and pull a trigger.
struct Visitor {
    explicit Visitor(std::function<void()> stepFrame = {}) : player(std::move(stepFrame)) {}

    /// To a metre in front of its board, and this far to the right of its middle.
    void StepUp(std::string_view station, float aside = 0.0f) {
        ASSERT_TRUE(player.WalkTo(InFront(station, 1.0f) + Station(station).GetObject().Right() * aside));
        player.Face(Station(station).Position() + Vec3(0.0f, 1.4f, 0.0f));
        player.Wait(1.0f);
    }
    void Choose(std::string_view station, std::string_view choice) { Take(station, fmt::format("choices/{}", choice)); }
    /// Points at the part's trigger and pulls.
    void Take(std::string_view station, std::string_view part) {
        player.Aim(Controller::Right, Part(station, fmt::format("{}/trigger", part)).Position());
        player.Pull(Controller::Right);
    }
    void HoldPlay(std::string_view station) { Hold(station, "parent/play_button"); }
    /// Points at the button's trigger and holds it until the button goes.
    void Hold(std::string_view station, std::string_view button) {
        player.Aim(Controller::Right, Part(station, fmt::format("{}/trigger", button)).Position());
        player.Pull(Controller::Right, 1.5f);
    }

    Player player;
};

/// The hub as a player finds it, in a room of its own.
class TheHub : public testing::Test {
protected:
    TheHub() {
        stage.Load("townhub");
        NetManager::TakeOffline();
        stage.Run(4.5f);
    }

    Stage stage;
    Visitor visitor;
};

TEST_F(TheHub, ShowsEachStationToAPlayerWhoWalksUpAndJoinsHimWhenHeStandsStillAtIt) {
    ASSERT_TRUE(AvatarPlayer::GetLocalAvatar());
    for (const std::string_view name : {kDeathmatch, kShootout, kPrivate}) {
        const UIEventState& station = Station(name);
        const EventLauncher& launcher = *station.eventLauncher;
        const Object& controls = Part(name, "parent");
        EXPECT_FALSE(controls.IsActive()) << name;

        ASSERT_TRUE(visitor.player.WalkTo(InFront(name, 3.0f))) << name;
        visitor.player.Wait(1.0f);
        EXPECT_TRUE(controls.IsActive()) << name << " shows its controls to a player who comes near";
        EXPECT_EQ(launcher.GetNumJoined(), 0) << name;
        EXPECT_EQ(Words(name, "parent/button_text"), Localization::GetLocalizedText("ui/join_prompt")) << name;

        visitor.StepUp(name);
        EXPECT_EQ(launcher.GetNumJoined(), 1) << name;
        EXPECT_TRUE(HandController::ControllersVisible()) << name;
        EXPECT_NE(HandController::ActiveLaserPointer(), HandID::Undefined) << name << ": nothing to hold PLAY with";
        EXPECT_EQ(Words(name, "parent/button_text"), Localization::GetLocalizedText("ui/options/ready")) << name;
        EXPECT_EQ(Words(name, "parent/play_button/button_text"), "PLAY") << name;

        // Away to the middle of the street, clear of the stations nearer the arrival.
        const Vec3 away = InFront(name, 6.0f);
        ASSERT_TRUE(visitor.player.WalkTo(Vec3(0.0f, away.y, away.z))) << name;
        visitor.player.Wait(1.0f);
        EXPECT_FALSE(controls.IsActive()) << name;
        EXPECT_EQ(launcher.GetNumJoined(), 0) << name;
        EXPECT_FALSE(HandController::ControllersVisible()) << name;
    }
}

TEST_F(TheHub, LetsAPlayerChooseThePrivateMatchOnItsBoard) {
    visitor.StepUp(kPrivate);
    const Blackboard& board = *Station(kPrivate).GetComponent<Blackboard>();
    visitor.Choose(kPrivate, "Shootout");
    visitor.Choose(kPrivate, "Time10");
    visitor.Choose(kPrivate, "Bots");
    EXPECT_EQ(board.GetValue<std::string>("levelName"), "saloon");
    EXPECT_EQ(board.GetValue<GameModeType>("gameMode"), GameModeType::Shootout);
    EXPECT_EQ(board.GetValue<int>("time"), 600);
    EXPECT_FALSE(board.GetValue<bool>("bots"));
    EXPECT_EQ(Words(kPrivate, "Mode"), "SHOOTOUT");
    EXPECT_EQ(Words(kPrivate, "Level"), "The Saloon");
    EXPECT_TRUE(Part(kPrivate, "choices/Shootout/lit").IsActiveSelf());
    EXPECT_FALSE(Part(kPrivate, "choices/Deathmatch/lit").IsActiveSelf());
    EXPECT_FALSE(Part(kPrivate, "choices/Bots/lit").IsActiveSelf());
}

TEST_F(TheHub, LetsAPlayerTakeAQuickMatchStationsLaunchToARoomOfItsOwnUntilHeStepsAway) {
    const std::string kBox = "parent/ui_parent/parent/private_room";
    const EventLauncher& launcher = *Station(kDeathmatch).eventLauncher;
    for (int visit = 0; visit < 2; ++visit) {
        visitor.StepUp(kDeathmatch);
        EXPECT_FALSE(launcher.IsPrivate()) << visit;
        EXPECT_FALSE(Part(kDeathmatch, kBox + "/checkmark").IsActiveSelf()) << visit;
        visitor.Take(kDeathmatch, kBox);
        EXPECT_TRUE(launcher.IsPrivate()) << visit;
        EXPECT_TRUE(Part(kDeathmatch, kBox + "/checkmark").IsActiveSelf()) << visit;
        ASSERT_TRUE(visitor.player.WalkTo(InFront(kDeathmatch, 6.0f)));
    }
    EXPECT_FALSE(Part(kPrivate, "parent/ui_parent").Find("parent")) << "the private match is private anyway";
}

bool InMatch(std::string_view level) {
    return Scenes::ActiveName() == level && Network::InRoom() && NetManager::GetRoomName() != Town::kHubRoom &&
           GameMode::IsValid();
}

TEST(TheHubsStations, TakeAPlayerWhoHoldsPlayIntoARoomOfTheLevelThatOthersFind) {
    Town town(1);
    town.Arrive({0});
    town.On(0, [] {
        Visitor visitor;
        visitor.StepUp(kDeathmatch);
        visitor.HoldPlay(kDeathmatch);
    });
    ASSERT_TRUE(town.Until(0, [] { return InMatch("alpine_dm"); }, 30.0f));
    town.On(0, [](Stage&) {
        const NetRoom& room = Network::Client().Room();
        EXPECT_EQ(FindProperty<std::string>(room.properties, "gamemode"), "Deathmatch");
        EXPECT_TRUE(room.visible) << "others who search find it";
    });
}

/// Two players in the hub: the first has gone through the Shootout's station and has a place in the saloon, as master
/// of the match.
class AMatchFromTheStation : public testing::Test {
protected:
    void SetUp() override {
        town.Arrive({0, 1});
        town.On(0, Launch);
        ASSERT_TRUE(town.Until(0, Placed("saloon"), 30.0f));
        match = town.On(0, NetManager::GetRoomName);
    }
    static void Launch() {
        Visitor visitor;
        visitor.StepUp(kShootout);
        visitor.HoldPlay(kShootout);
    }
    static std::function<bool()> Placed(std::string_view level) {
        return [level] { return InMatch(level) && Stage::Arrived(level); };
    }
    /// As the board of a round's end does.
    void GoOn(std::string_view level) {
        town.On(0, [&] { GameManager::Instance()->SendLoadLevel(std::string(level), false); });
    }

    Town town{2};
    std::string match;
};

// A player who comes through the station of the level that the match has left finds no match there and opens one,
// where he has a place; in the room that has gone on, no master would ever answer his asking for one.
TEST_F(AMatchFromTheStation, IsNoLongerFoundThereOnceItHasGoneOnToAnotherLevel) {
    GoOn("traindepot");
    ASSERT_TRUE(town.Until(0, Placed("traindepot"), 30.0f));
    const auto level = [] { return FindProperty<std::string>(Network::Client().Room().properties, "level"); };
    EXPECT_EQ(town.On(0, [&] { return level().value_or(""); }), "traindepot") << "the room names its level";

    town.On(1, Launch);
    EXPECT_TRUE(town.Until(1, Placed("saloon"), 25.0f)) << "the player has no place in the saloon";
    EXPECT_NE(town.On(1, NetManager::GetRoomName), match);
    town.On(1, [](Stage& stage) { EXPECT_FALSE(stage.log.Contains("[WaitForConnect] Try reconnect")); });
}

// The match goes on to another level just after the station has taken a player into its room, while he is still on
// his way to the saloon: he follows the room, and has a place there among the others.
TEST_F(AMatchFromTheStation, TakesAlongAPlayerWhoCameInJustBeforeItWentOn) {
    town.On(1, Launch);
    ASSERT_TRUE(town.Until(1, [&] { return Network::InRoom() && NetManager::GetRoomName() == match; }, 10.0f));
    GoOn("traindepot");
    EXPECT_TRUE(town.Until(Placed("traindepot"), 30.0f)) << "the two are not both placed in the depot";
    EXPECT_THAT(town.Each(NetManager::GetRoomName), testing::Each(match));
    EXPECT_THAT(town.Each(NetManager::GetPlayerCount), testing::Each(2));
}

TEST(TheHubsStations, TakeThePlayersWhoStandAtOneTogetherIntoARoomOfTheirOwn) {
    Town town(2);
    town.Arrive({0, 1});
    town.On(0, [] { Visitor().StepUp(kShootout, -0.5f); });
    town.On(1, [] { Visitor().StepUp(kShootout, 0.5f); });
    town.Run(1.0f);
    EXPECT_THAT(town.Each([] { return Station(kShootout).eventLauncher->GetNumJoined(); }), testing::ElementsAre(2, 2));
    town.On(1, [] { Visitor().HoldPlay(kShootout); });
    ASSERT_TRUE(town.Until([] { return InMatch("saloon"); }, 30.0f));
    const std::vector<std::string> rooms = town.Each(NetManager::GetRoomName);
    EXPECT_EQ(rooms[0], rooms[1]);
    EXPECT_EQ(rooms[0].size(), 36u) << rooms[0] << " is no new GUID";
}

TEST(TheHubsStations, SendNobodyWhenMoreHaveJoinedThanOneLaunchTakes) {
    Town town(2);
    town.Arrive({0, 1});
    town.On(0, [] { Visitor().StepUp(kPrivate, -0.5f); });
    town.On(1, [] { Visitor().StepUp(kPrivate, 0.5f); });
    town.Run(1.0f);
    town.On(0, [] { Visitor().HoldPlay(kPrivate); });
    town.Run(1.0f);
    town.On(0, [] {
        EXPECT_TRUE(Part(kPrivate, "Error").IsActive());
        EXPECT_EQ(Words(kPrivate, "Error/text"), "One player opens a private match.\n\nThe others please step back.");
    });
    EXPECT_THAT(town.Each(NetManager::GetRoomName), testing::Each(std::string(Town::kHubRoom)));
}

TEST(TheHubsStations, TakeAPlayerWhoHoldsPlayAtThePrivateStationIntoARoomOfHisOwnWithHisChoices) {
    Town town(1);
    town.Arrive({0});
    town.On(0, [] {
        Visitor visitor;
        visitor.StepUp(kPrivate);
        visitor.Choose(kPrivate, "Shootout");
        visitor.Choose(kPrivate, "Time10");
        visitor.Choose(kPrivate, "Bots");
        visitor.HoldPlay(kPrivate);
        // He waits in his room before the board until he starts.
        EXPECT_TRUE(visitor.player.WaitUntil([] { return Part(kPrivate, "Room/Start").IsActive(); }, 20.0f))
            << "the board offers no START";
        EXPECT_FALSE(Part(kPrivate, "parent/play_button").IsActive());
        visitor.StepUp(kPrivate);
        visitor.Hold(kPrivate, "Room/Start");
    });
    ASSERT_TRUE(town.Until(0, [] { return InMatch("saloon"); }, 30.0f));
    town.Run(1.0f);
    town.On(0, [](Stage& stage) {
        EXPECT_EQ(stage.log.Count("Joined room: townhub"), 1) << "the hub's room is left once, for the match";
        EXPECT_FALSE(stage.log.Contains("Cannot ask for a room")) << "two joins at once";
        // The game's own room, which its invitations name.
        ASSERT_TRUE(Platform::CurrentRoom());
        EXPECT_TRUE(Network::Client().Room().name.starts_with(std::to_string(Platform::CurrentRoom()->id)))
            << Network::Client().Room().name;
        EXPECT_TRUE(FindProperty<std::string>(Network::Client().Room().properties, "gamemode").value_or("").empty())
            << "a search for a mode finds it";
        EXPECT_EQ(GameMode::Get()->defaultRoundTimeoutSecs, 600.0f) << "the time limit reached the mode";
        EXPECT_FALSE(GameMode::Get()->allowBots);
    });
}

// The guns that a player who leaves carried go with him, and the others' game says nothing of them.
TEST(TheHubsRoom, LetsAPlayerLeaveWithoutAFault) {
    Town town(2);
    town.Arrive({0, 1});
    town.Run(2.0f);
    ASSERT_EQ(town.On(0, Town::Figures), 2);
    town.On(1, [] {  // as a station's launch leaves
        NetManager::ignoreReconnectToMaster = NetManager::ignoreJoinedRoom = true;
        Network::Client().LeaveRoom();
    });
    ASSERT_TRUE(town.Until(0, [] { return Town::Figures() == 1; }));
    town.Run(1.0f);
    town.Each([&](Stage& stage) { EXPECT_FALSE(stage.log.Contains("[AttachPoint] ERROR")) << town.Me(); });
    // The cards on the fair's table and the menu gun by the boards stay, whoever comes or goes.
    const auto guns = [] {
        return int(std::ranges::count_if(Scenes::FindAll<Grabbable>(), [](const Ref<Grabbable>& item) {
            return !item.As<Card>() && !item.As<MenuGun>();
        }));
    };
    EXPECT_EQ(town.On(0, guns), 2) << "the leaver's guns are left behind";
}

// A friend's invitation names the level, the mode and the room: the station of that level takes the player there.
TEST(TheHubsStations, TakeAPlayerToTheRoomThatAnInvitationNames) {
    Town town(1);
    town.On(0, [](Stage& stage) { stage.Boot(); });
    ASSERT_TRUE(town.Until(0, [] { return NetManager::GetRoomName() == Town::kHubRoom; }, 20.0f));
    town.Run(4.0f);
    town.On(0, [] {
        GameManager::RichPresenceLoadInstance("alpine_dm", GameModeType::Deathmatch, "friends-room",
                                              NetManager::ReleaseChannel());
    });
    ASSERT_TRUE(town.Until(0, [] { return InMatch("alpine_dm"); }, 30.0f));
    EXPECT_EQ(town.On(0, NetManager::GetRoomName), "friends-room");
}

// The line goes dead while the room is being left: the way home connects again, and the hub takes the player in
// all the same.
TEST(TheHubsRoom, TakesInAPlayerWhoseLineDropsOnTheWayHome) {
    Town town(1, {.delayMs = 150});
    town.Arrive({0});
    town.On(0, [](Stage& stage) {
        stage
            .Add<ActionFlow>(R"({"ActionFlow": {"nodes": [{"ReturnToTown": {"attemptReconnect": true}},
                                                            {"LoadScene": {"sceneName": "townhub"}}]}})")
            .StartActions();
    });
    ASSERT_TRUE(town.Until(0, [] { return Network::Client().State() == ClientState::Leaving; }));
    town.KillServer();
    town.Run(1.0f);
    town.StartServer();
    EXPECT_TRUE(town.Until(
        0,
        [] {
            return GameManager::IsTownLoaded() && NetManager::GetRoomName() == Town::kHubRoom &&
                   AvatarPlayer::LocalPlayerHasSpawned();
        },
        30.0f));
    town.On(0, [](Stage& stage) { EXPECT_EQ(stage.log.Count("[ReturnToTown] Attempting to reconnect"), 1); });
}

// The first connection is made once, after sign-in, and its handshake is lost on a bad line: the arrival goes online
// again, and the player is taken into the hub's room all the same.
TEST(TheHubsRoom, TakesInAPlayerWhoseFirstConnectionGoesUnanswered) {
    Town town(1, {.delayMs = 150});
    ASSERT_TRUE(town.On(0, [](Stage& stage) {
        Town::Boot(stage);
        return stage.RunUntil([&] { return stage.log.Contains("[NetManager] Connecting on release channel"); }, 20.0f);
    }));
    town.KillServer();  // while the handshake is still on its way
    ASSERT_TRUE(town.Until(0, [] { return NetManager::ExceptionOnConnect; }, 15.0f));
    town.StartServer();
    EXPECT_TRUE(town.Until(
        0,
        [] {
            return !Network::IsOffline() && NetManager::GetRoomName() == Town::kHubRoom &&
                   AvatarPlayer::LocalPlayerHasSpawned();
        },
        30.0f));
    town.On(0, [](Stage& stage) { EXPECT_EQ(stage.log.Count("[WaitForConnect] Timed out"), 1); });
}

// Online or with the offline setting, a first arrival that has its room keeps it, and nothing goes online again once
// the time that the arrival waits for a room has passed.
class AFirstArrival : public testing::TestWithParam<bool> {};

TEST_P(AFirstArrival, KeepsTheRoomThatItHas) {
    const bool offline = GetParam();
    Town town(1);
    town.On(0, [&](Stage& stage) {
        if (offline) stage.DefineTemplate("Game/NetManager", R"({"NetManager": {"offlineMode": true}})");
        Town::Boot(stage);
    });
    ASSERT_TRUE(town.Until(0, [] { return GameManager::IsTownLoaded() && Network::InRoom(); }, 20.0f));
    const std::string room = town.On(0, NetManager::GetRoomName);
    town.Run(25.0f);
    town.On(0, [&](Stage& stage) {
        EXPECT_EQ(Network::IsOffline(), offline);
        EXPECT_EQ(NetManager::GetRoomName(), room);
        EXPECT_EQ(stage.log.Count("[NetManager] Joined room"), 1);
        EXPECT_FALSE(stage.log.Contains("[WaitForConnect] Timed out"));
    });
}

INSTANTIATE_TEST_SUITE_P(TheHubsRoom, AFirstArrival, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Offline" : "Online"; });

TEST(TheHubsRoom, TakesInAPlayerWhoReturnsFromAMatch) {
    Town town(1);
    town.Arrive({0});
    town.On(0, [](Stage& stage) {
        // As a match's way home does it.
        stage
            .Add<ActionFlow>(R"({"ActionFlow": {"nodes": [{"ReturnToTown": {"attemptReconnect": true}},
                                                            {"LoadScene": {"sceneName": "townhub"}}]}})")
            .StartActions();
    });
    ASSERT_TRUE(town.Until(0, [] { return !Network::InRoom(); }));
    EXPECT_TRUE(town.Until(
        0,
        [] {
            return GameManager::IsTownLoaded() && NetManager::GetRoomName() == Town::kHubRoom &&
                   AvatarPlayer::LocalPlayerHasSpawned();
        },
        20.0f));
}

// The online services take the request to create the game and never answer it.
TEST(AHubWhoseServerNeverCreatesGames, SaysSoOnceATryAndGoesOnAsBefore) {
    ServerThatNeverCreates server;
    Backend::Configure({.server = server.Address()});
    Stage stage;
    Town::Boot(stage);
    const auto inTown = [] {
        return GameManager::IsTownLoaded() && NetManager::GetRoomName() == Town::kHubRoom &&
               AvatarPlayer::LocalPlayerHasSpawned();
    };
    ASSERT_TRUE(server.RunUntil(stage, inTown, 30.0f));
    server.Run(stage, 4.0f);

    Visitor visitor([&] { server.Run(stage, Time::kFrameStep); });
    visitor.StepUp(kPrivate);
    visitor.HoldPlay(kPrivate);
    server.Run(stage, 19.0f);
    EXPECT_FALSE(Part(kPrivate, "Error").IsActive());
    server.Run(stage, 2.0f);
    EXPECT_TRUE(Part(kPrivate, "Error").IsActive());
    EXPECT_EQ(Words(kPrivate, "Error/text"), "Could not create game.\n\nPlease try again later!");
    server.Run(stage, 40.0f);
    EXPECT_EQ(stage.log.Count("[CreateGame] Timed out creating game"), 1);
    EXPECT_FALSE(Part(kPrivate, "Error").IsActive()) << "it clears";
    EXPECT_TRUE(inTown());

    visitor.StepUp(kPrivate);
    visitor.HoldPlay(kPrivate);
    server.Run(stage, 21.0f);
    EXPECT_EQ(stage.log.Count("[CreateGame] Timed out creating game"), 2) << "a new try is told of again";
    EXPECT_TRUE(Part(kPrivate, "Error").IsActive());
    EXPECT_TRUE(server.RunUntil(stage, inTown, 10.0f));

    visitor.StepUp(kDeathmatch);
    EXPECT_EQ(Station(kDeathmatch).eventLauncher->GetNumJoined(), 1);
    visitor.HoldPlay(kDeathmatch);
    EXPECT_TRUE(server.RunUntil(stage, [] { return InMatch("alpine_dm"); }, 30.0f)) << "the other stations still work";
}

}  // namespace
}  // namespace qh
