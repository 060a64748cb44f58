#include "game/match/spawning/spawn_manager.h"
#include "engine/net/network.h"
#include "game/avatar/avatar_player.h"
#include "support/room.h"
#include "support/stage.h"

namespace qh {
namespace {

using enum SpawnGroup;

/// An avatar that stands where it is put.
struct Standee : AvatarBase {};

/// One who has stepped a metre to the right of the middle of his play area: at any point he stands that far to its
/// right.
struct Stepper : AvatarBase {
    Vec3 PlayAreaOffset() const override { return {1.0f, 0.0f, 0.0f}; }
};

/// A level's points, in this order: their spawn indices.
constexpr std::string_view kPoints = R"({"name": "Points", "children": [
    {"name": "Lobby", "position": [0, 0, 0], "SpawnPoint": {"pointType": "Lobby"}},
    {"name": "BlueLobby", "position": [0, 0, 40], "SpawnPoint": {"pointType": "Lobby", "team": "Blue"}},
    {"name": "RedLobby", "position": [0, 0, 80], "SpawnPoint": {"pointType": "Lobby", "team": "Red"}},
    {"name": "Blue", "position": [40, 0, 0], "SpawnPoint": {"team": "Blue"}},
    {"name": "Red", "position": [80, 0, 0], "SpawnPoint": {"team": "Red"}},
    {"name": "Off", "active": false, "SpawnPoint": {}},
    {"name": "EndRound", "position": [0, 0, -40], "SpawnPoint": {"pointType": "EndRound"}},
    {"name": "Spectator", "position": [0, 0, -80], "SpawnPoint": {"pointType": "Spectator"}},
    {"name": "Tagged", "position": [-40, 0, 0], "SpawnPoint": {"pointType": "Tagged", "spawnTag": "porch"}}]})";

/// One client alone, offline and so its own master, with a manager over the given points.
class SpawnStage : public testing::Test {
protected:
    void Start(std::string_view points = kPoints) {
        Types::Register<Standee>();
        stage.DefineTemplate("Standee", R"({"NetView": {}, "Standee": {}})");
        Network::Client().SetOffline(true);
        Network::Client().CreateRoom("spawns");
        stage.Add(points);
        manager = stage.Add<SpawnManager>(R"({"name": "Spawns", "NetView": {}, "SpawnManager": {}})");
        stage.Step();
    }
    Ref<AvatarBase> AddAvatar(Vec3 position) {
        const Ref<AvatarBase> avatar = Network::Instantiate("Standee", position, kIdentity)->GetComponent<AvatarBase>();
        stage.Step();
        return avatar;
    }
    Ref<SpawnPoint> Point(std::string_view name) {
        return Scenes::FindObject(name, Inactive::Include)->GetComponent<SpawnPoint>();
    }
    /// The name of the point that the avatar was sent to, or "" when it was sent nowhere.
    std::string Request(const Ref<AvatarBase>& avatar, SpawnGroup group, qh::Team team = qh::Team::Undefined) {
        const int before =
            Network::CallCounts().contains("SpawnPlayerAt") ? Network::CallCounts().at("SpawnPlayerAt") : 0;
        EXPECT_TRUE(SpawnManager::RequestSpawnPosition(avatar->ViewID(), team, group, "", false));
        const int after =
            Network::CallCounts().contains("SpawnPlayerAt") ? Network::CallCounts().at("SpawnPlayerAt") : 0;
        if (after == before) return "";
        const Ref<SpawnPoint> point = SpawnManager::GetSpawnPoint(avatar->SpawnIndex());
        return point ? point->Name() : "?";
    }

    Stage stage;
    Ref<SpawnManager> manager;
};

TEST_F(SpawnStage, PointsAreNumberedInSceneOrderWithoutTheInactiveOne) {
    Start();
    const std::vector<std::string> expected = {"Lobby", "BlueLobby", "RedLobby",  "Blue",
                                               "Red",   "EndRound",  "Spectator", "Tagged"};
    ASSERT_EQ(manager->SpawnPoints().Count(), int(expected.size()));
    for (int i = 0; i < int(expected.size()); ++i) {
        EXPECT_EQ(manager->SpawnPoints()[i]->Name(), expected[size_t(i)]);
        EXPECT_EQ(manager->SpawnPoints()[i]->originalIdx, i);
    }
    EXPECT_EQ(Point("Off")->originalIdx, -1);
    EXPECT_EQ(SpawnManager::SpectatorPoints().Count(), 1);
    EXPECT_EQ(SpawnManager::GetSpawnPoint(8), nullptr);
    EXPECT_EQ(SpawnManager::GetSpawnPoint(-1), nullptr);
    EXPECT_EQ(SpawnManager::ActiveGroup(), Lobby);
}

TEST_F(SpawnStage, EachGroupTakesItsKindOfPointAndMarksItTaken) {
    Start();
    struct Case {
        SpawnGroup group;
        qh::Team team;
        std::string_view point;
    };
    const Case cases[] = {
        {Lobby, qh::Team::Undefined, "Lobby"},
        {TeamLobby, qh::Team::Red, "RedLobby"},
        {Team, qh::Team::Blue, "Blue"},
        {EndRound, qh::Team::Undefined, "EndRound"},
        {Spectator, qh::Team::Undefined, "Spectator"},
    };
    for (const Case& c : cases) {
        // Every other point of the kind is taken, so that the draw has one choice.
        for (const Ref<SpawnPoint>& point : manager->SpawnPoints()) point->Release();
        if (c.group == Lobby) {
            Point("BlueLobby")->Take(900);
            Point("RedLobby")->Take(901);
        }
        const Ref<AvatarBase> avatar = AddAvatar(kZero);
        EXPECT_EQ(Request(avatar, c.group, c.team), c.point) << EnumName(c.group);
        EXPECT_TRUE(Point(c.point)->used);
        EXPECT_EQ(Point(c.point)->usedViewId, avatar->ViewID());
    }
}

TEST_F(SpawnStage, ANewPointFreesTheOldAndNothingFreeKeepsIt) {
    Start();
    const Ref<AvatarBase> avatar = AddAvatar(kZero);
    EXPECT_EQ(Request(avatar, Team, qh::Team::Blue), "Blue");
    EXPECT_EQ(Request(avatar, Team, qh::Team::Red), "Red");
    EXPECT_FALSE(Point("Blue")->used);

    // Red is its own, so there is no other free red point: it is sent back to the one it holds.
    EXPECT_EQ(Request(avatar, Team, qh::Team::Red), "Red");
    EXPECT_TRUE(Point("Red")->used);

    const Ref<AvatarBase> other = AddAvatar(kZero);
    EXPECT_EQ(Request(other, Team, qh::Team::Red), "");
    EXPECT_TRUE(stage.log.Contains("COULD NOT FIND A FREE SPAWN POSITION !! spawnGroup Team"));
}

TEST_F(SpawnStage, TheTeamLobbyOfAPlayerWithoutTeamIsTheEmptierOne) {
    Start(R"({"name": "Points", "children": [
        {"name": "B1", "position": [10, 0, 0], "SpawnPoint": {"pointType": "Lobby", "team": "Blue"}},
        {"name": "B2", "position": [20, 0, 0], "SpawnPoint": {"pointType": "Lobby", "team": "Blue"}},
        {"name": "B3", "position": [30, 0, 0], "SpawnPoint": {"pointType": "Lobby", "team": "Blue"}},
        {"name": "R1", "position": [40, 0, 0], "SpawnPoint": {"pointType": "Lobby", "team": "Red"}},
        {"name": "R2", "position": [50, 0, 0], "SpawnPoint": {"pointType": "Lobby", "team": "Red"}}]})");
    Point("B1")->Take(900);
    Point("B2")->Take(901);
    Point("R1")->Take(902);
    EXPECT_EQ(Request(AddAvatar(kZero), TeamLobby), "R2");
    // Two of each now, so any free lobby point will do, and B3 is the one left.
    EXPECT_EQ(Request(AddAvatar(kZero), TeamLobby), "B3");
}

TEST_F(SpawnStage, DeathmatchKeepsAwayFromAvatarsAndNeverRepeatsThePoint) {
    Start(R"({"name": "Points", "children": [
        {"name": "Near", "position": [3, 0, 0], "SpawnPoint": {}},
        {"name": "Middle", "position": [20, 0, 0], "SpawnPoint": {}},
        {"name": "Far", "position": [60, 0, 0], "SpawnPoint": {}}]})");
    const Ref<AvatarBase> avatar = AddAvatar(kZero);
    EXPECT_EQ(Request(avatar, Deathmatch), "Far");
    EXPECT_TRUE(Point("Far")->AutoRelease());
    Point("Far")->Release();

    // Far was the last choice, so it is out; of the rest only Middle is 5 m away.
    EXPECT_EQ(Request(avatar, Deathmatch), "Middle");
    Point("Middle")->Release();
    EXPECT_EQ(Request(avatar, Deathmatch), "Far");

    // Every point within 5 m, and it holds none: nothing is sent.
    avatar->GetObject().SetPosition({20, 0, 0});
    Point("Far")->Take(900);
    const Ref<AvatarBase> other = AddAvatar({3, 0, 1});
    EXPECT_EQ(Request(other, Deathmatch), "");
}

/// A point that nobody holds may still have someone on it: a Deathmatch place is given up a few seconds after the
/// arrival, and a tagged one is never held. Nobody else is sent there, by any search, but the one who stands there
/// may be.
TEST_F(SpawnStage, NobodyIsSentOntoAPlaceWhereAnotherStands) {
    Start(R"({"name": "Points", "children": [
        {"name": "Under", "position": [40, 0, 0], "SpawnPoint": {"team": "Blue"}},
        {"name": "Free", "position": [40, 0, 10], "SpawnPoint": {"team": "Blue"}},
        {"name": "PorchUnder", "position": [-40, 0, 0], "SpawnPoint": {"pointType": "Tagged", "spawnTag": "porch"}},
        {"name": "PorchFree", "position": [-40, 0, 10], "SpawnPoint": {"pointType": "Tagged", "spawnTag": "porch"}},
        {"name": "From", "position": [0, 0, 80], "SpawnPoint": {"pointType": "Lobby", "team": "Blue", "connectionList": [
          {"direction": "Forward", "other": "../Under"}, {"direction": "Forward", "other": "../Free"}]}}]})");
    const Ref<AvatarBase> standing = AddAvatar({40.3f, 0.0f, 0.1f});
    AddAvatar({-40.0f, 0.0f, 0.2f});  // on the porch
    for (int i = 0; i < 8; ++i) {
        const Ref<AvatarBase> newcomer = AddAvatar(kZero);
        for (const SpawnGroup group : {Team, All, Deathmatch}) {
            EXPECT_EQ(Request(newcomer, group, qh::Team::Blue), "Free") << EnumName(group);
            Point("Free")->Release();
            SpawnManager::lastUsedDeathmatchSpawn = nullptr;
        }
        EXPECT_TRUE(SpawnManager::RequestSpawnPosition(newcomer->ViewID(), qh::Team::Blue, Tagged, "porch", false));
        EXPECT_EQ(SpawnManager::GetSpawnPoint(newcomer->SpawnIndex())->Name(), "PorchFree");
        Point("From")->Take(newcomer->ViewID());
        EXPECT_TRUE(SpawnManager::RequestConnectedRespawnPosition(newcomer->ViewID(), SpawnDirection::Forward,
                                                                  Point("From")->originalIdx, false));
        EXPECT_EQ(SpawnManager::GetSpawnPoint(newcomer->SpawnIndex())->Name(), "Free");
        Point("Free")->Release();
        newcomer->GetObject().SetActive(false);
    }
    Point("Free")->Take(900);
    EXPECT_EQ(Request(standing, Team, qh::Team::Blue), "Under") << "its own place";
    // Nor does one who has fallen there stand in anyone's way.
    standing->GetObject().SetActive(false);
    EXPECT_EQ(Request(AddAvatar(kZero), Team, qh::Team::Blue), "Under");
}

/// A player who stands off the middle of his play area comes to stand as far off any point he is given. As a round
/// starts, everyone is given a place before anyone has come to it: no bot is sent where the player's body will stand,
/// and no player is given a place from which his body would stand in a bot. The point faces +x, so his right is -z.
TEST_F(SpawnStage, NobodyIsSentWhereAPlayerStandingOffHisPointWillStand) {
    Types::Register<Stepper>();
    stage.DefineTemplate("Stepper", R"({"NetView": {}, "Stepper": {}})");
    Start(R"({"name": "Points", "children": [
        {"name": "Mine", "position": [40, 0, 0], "rotation": [0, 90, 0], "SpawnPoint": {"team": "Blue"}},
        {"name": "Beside", "position": [40, 0, -1], "SpawnPoint": {"team": "Blue"}},
        {"name": "Clear", "position": [40, 0, 10], "SpawnPoint": {"team": "Blue"}}]})");
    const auto addStepper = [&] {
        const Ref<AvatarBase> avatar = Network::Instantiate("Stepper", kZero, kIdentity)->GetComponent<AvatarBase>();
        stage.Step();
        return avatar;
    };
    const Ref<AvatarBase> player = addStepper();
    EXPECT_LT(Distance(Point("Beside")->position(), player->BodyAt(*Point("Mine"))), 1e-4f);

    // Given his place for the round, and not there yet.
    Point("Beside")->Take(900);
    Point("Clear")->Take(901);
    ASSERT_TRUE(SpawnManager::RequestRespawnPosition(player->ViewID(), qh::Team::Blue, Team, "", false));
    ASSERT_EQ(SpawnManager::GetSpawnPoint(player->SpawnIndex())->Name(), "Mine");
    ASSERT_TRUE(player->IsOnItsWay());
    Point("Beside")->Release();
    Point("Clear")->Release();
    for (int i = 0; i < 8; ++i) {
        const Ref<AvatarBase> bot = AddAvatar(kZero);
        EXPECT_EQ(Request(bot, Team, qh::Team::Blue), "Clear") << "a bot was sent where the player will stand";
        Point("Clear")->Release();
        bot->GetObject().SetActive(false);
    }
    player->GetObject().SetActive(false);

    // A bot stands on Beside: the player is not given Mine, from which he would stand in it.
    AddAvatar(Point("Beside")->position());
    for (int i = 0; i < 8; ++i) {
        const Ref<AvatarBase> comer = addStepper();
        EXPECT_EQ(Request(comer, Team, qh::Team::Blue), "Clear") << "the player was placed to stand in a bot";
        Point("Clear")->Release();
        comer->GetObject().SetActive(false);
    }
}

TEST_F(SpawnStage, TwoDeathmatchRequestsInARowGetTwoPoints) {
    Start(R"({"name": "Points", "children": [
        {"name": "A", "position": [50, 0, 0], "SpawnPoint": {}},
        {"name": "B", "position": [-50, 0, 0], "SpawnPoint": {}}]})");
    const Ref<AvatarBase> avatar = AddAvatar(kZero);
    std::string last;
    for (int i = 0; i < 8; ++i) {
        const std::string point = Request(avatar, Deathmatch);
        EXPECT_NE(point, last);
        EXPECT_NE(point, "");
        Point(point)->Release();
        last = point;
    }
}

TEST_F(SpawnStage, EventPointsStandInForTheSceneButKeepTheirIndices) {
    Start();
    SpawnManager::SetEventSpawns(Team, Scenes::FindObject("Red"));
    EXPECT_EQ(SpawnManager::ActiveGroup(), Team);
    EXPECT_EQ(Request(AddAvatar(kZero), Team), "Red");
    EXPECT_EQ(Request(AddAvatar(kZero), Team), "") << "Blue is not among the event points";

    SpawnManager::ResetEventSpawns(Team);
    EXPECT_EQ(Request(AddAvatar(kZero), Team), "Blue");
}

TEST_F(SpawnStage, AnUndefinedGroupIsServedAsAll) {
    Start();
    const std::string point = Request(AddAvatar(kZero), Undefined);
    EXPECT_TRUE(point == "Blue" || point == "Red") << point;
    EXPECT_FALSE(stage.log.Contains("target group UNDEFINED")) << "logged only while a mode runs";
}

TEST_F(SpawnStage, ATaggedPointIsResolvedHereAndNotTaken) {
    Start();
    const Ref<AvatarBase> avatar = AddAvatar(kZero);
    EXPECT_TRUE(SpawnManager::RequestSpawnPosition(avatar->ViewID(), qh::Team::Undefined, Tagged, "porch", false));
    EXPECT_EQ(avatar->SpawnIndex(), Point("Tagged")->originalIdx);
    EXPECT_FALSE(Point("Tagged")->used);
    EXPECT_FALSE(SpawnManager::RequestSpawnPosition(avatar->ViewID(), qh::Team::Undefined, Tagged, "Porch", false));
    EXPECT_TRUE(stage.log.Contains("Couldn't find tagged ('Porch') spawn point"));
}

TEST_F(SpawnStage, ConnectedRequestsFollowTheConnectionAndCheckTheCurrentPoint) {
    Start(R"({"name": "Points", "children": [
        {"name": "Start", "SpawnPoint": {"connectionList": [{"direction": "Forward", "other": "../Next"},
                                                           {"direction": "Back", "other": "../Start"}]}},
        {"name": "Next", "position": [10, 0, 0], "SpawnPoint": {}}]})");
    const Ref<AvatarBase> avatar = AddAvatar(kZero);
    Point("Start")->Take(avatar->ViewID());

    // The master's record says Start, index 0: a request from index 1 is ignored.
    EXPECT_TRUE(SpawnManager::RequestConnectedRespawnPosition(avatar->ViewID(), SpawnDirection::Forward, 1, false));
    EXPECT_TRUE(stage.log.Contains("spawn index verify in SendConnectedSpawnPosition failed!  wanted 1 found 0"));
    EXPECT_TRUE(Point("Start")->used);

    EXPECT_TRUE(SpawnManager::RequestConnectedRespawnPosition(avatar->ViewID(), SpawnDirection::Forward, 0, false));
    EXPECT_EQ(avatar->SpawnIndex(), 1);
    EXPECT_FALSE(Point("Start")->used);
    EXPECT_EQ(Point("Next")->usedViewId, avatar->ViewID());

    // Nothing leads on from Next: it stays.
    EXPECT_TRUE(SpawnManager::RequestConnectedRespawnPosition(avatar->ViewID(), SpawnDirection::Forward, 1, false));
    EXPECT_EQ(avatar->SpawnIndex(), 1);
    EXPECT_TRUE(Point("Next")->used);
}

TEST_F(SpawnStage, CallsWithIndicesOrValuesOutOfRangeChangeNothing) {
    Start();
    const Ref<AvatarBase> avatar = AddAvatar(kZero);
    const Ref<NetView> view = manager->netView;
    view->CallByName("SpawnPlayerAt", To::All, {avatar->ViewID(), 8, false});
    view->CallByName("RespawnPlayerAt", To::All, {avatar->ViewID(), -5, false});
    view->CallByName("net_SetSpawnGroup", To::All, {42});
    view->CallByName("SendConnectedSpawnPosition", To::All, {avatar->ViewID(), 7, 0, false});
    view->CallByName("SendConnectedSpawnPosition", To::All, {avatar->ViewID(), 0, 99, false});
    view->CallByName("SendRequestSpawnPosition", To::All, {avatar->ViewID(), 5, false, int(All), false});
    stage.Step();
    EXPECT_EQ(avatar->SpawnIndex(), -1);
    EXPECT_EQ(SpawnManager::ActiveGroup(), Lobby);
    for (const Ref<SpawnPoint>& point : manager->SpawnPoints()) EXPECT_FALSE(point->used) << point->Name();
}

TEST_F(SpawnStage, APlacementForAnAvatarThatHasGoneFreesThePoint) {
    Start();
    Point("Red")->Take(4242);
    manager->netView->CallByName("SpawnPlayerAt", To::All, {4242, Point("Red")->originalIdx, false});
    EXPECT_FALSE(Point("Red")->used);
    EXPECT_EQ(Point("Red")->usedViewId, -1);
    EXPECT_TRUE(stage.log.Contains("[SpawnManager] SpawnPlayerAt | player viewID - 4242 - not found!"));
}

}  // namespace
}  // namespace qh

namespace qh {
namespace {

/// Three clients over the same points, each with an avatar.
class SpawnsInARoom : public testing::Test {
protected:
    SpawnsInARoom() {
        room.Each([&](Stage& stage) {
            Types::Register<Standee>();
            stage.DefineTemplate("Standee", R"({"NetView": {}, "Standee": {}})");
            stage.Add(kPoints);
            manager = &stage.Add<SpawnManager>(R"({"name": "Spawns", "NetView": {}, "SpawnManager": {}})");
        });
        room.Join();
        for (int client = 0; client < 3; ++client) {
            avatars[size_t(client)] = room.On(client, [] {
                // Off every point, where nobody stands in the way of another's arrival.
                return Network::Instantiate("Standee", Vec3(0.0f, 0.0f, -20.0f), kIdentity)
                    ->GetComponent<AvatarBase>()
                    ->ViewID();
            });
        }
        room.Run(0.5f);
    }
    /// The spawn index of that client's avatar on every client.
    std::vector<int> IndexOf(int client) {
        return room.Each([&] { return AvatarBase::FindAvatar(avatars[size_t(client)])->SpawnIndex(); });
    }

    Room room{3, {.delayMs = 50}};
    Ref<SpawnManager> manager;
    std::array<int, 3> avatars{};
};

TEST_F(SpawnsInARoom, OnlyTheMasterPlacesExceptAtTaggedPointsWhichOwnersChooseForThemselves) {
    const int red = 4;
    const int tagged = 7;
    room.On(1, [&] {
        manager->netView->CallByName("SpawnPlayerAt", To::All, {avatars[1], red, false});
        manager->netView->CallByName("RespawnPlayerAt", To::All, {avatars[2], tagged, false});
        manager->netView->CallByName("net_SetSpawnGroup", To::All, {int(Deathmatch)});
    });
    room.Run(0.5f);
    EXPECT_EQ(IndexOf(1), std::vector<int>(3, -1)) << "a player point is the master's to give";
    EXPECT_EQ(IndexOf(2), std::vector<int>(3, -1)) << "nor may anyone place another's avatar";
    EXPECT_EQ(room.Each([] { return int(SpawnManager::ActiveGroup()); }), std::vector<int>(3, int(Lobby)));

    room.On(1, [&] {
        EXPECT_TRUE(SpawnManager::RequestSpawnPosition(avatars[1], qh::Team::Undefined, Tagged, "porch", false));
    });
    room.Run(0.5f);
    EXPECT_EQ(IndexOf(1), std::vector<int>(3, tagged));

    room.On(2, [&] { EXPECT_TRUE(SpawnManager::RequestSpawnPosition(avatars[2], qh::Team::Red, Team, "", false)); });
    room.Run(0.5f);
    EXPECT_EQ(IndexOf(2), std::vector<int>(3, red)) << "asked of the master, which answers everyone";
    EXPECT_TRUE(room.On(0, [&] { return SpawnManager::GetSpawnPoint(red)->usedViewId == avatars[2]; }));

    room.On(0, [] { SpawnManager::rpc_SetSpawnGroup(Deathmatch); });
    room.Run(0.5f);
    EXPECT_EQ(room.Each([] { return int(SpawnManager::ActiveGroup()); }), std::vector<int>(3, int(Deathmatch)));
}

TEST_F(SpawnsInARoom, ANewMasterTakesExactlyThePointsWhereTheAvatarsStand) {
    for (int client = 0; client < 3; ++client) {
        room.On(client, [&] {
            EXPECT_TRUE(
                SpawnManager::RequestSpawnPosition(avatars[size_t(client)], qh::Team::Undefined, Lobby, "", false));
        });
        room.Run(0.3f);
    }
    const std::vector<int> held = {IndexOf(0)[1], IndexOf(1)[1], IndexOf(2)[1]};
    for (int client = 0; client < 3; ++client) ASSERT_GE(held[size_t(client)], 0) << "client " << client;

    // Only the master's copy knows who holds what; the next master has a stale mark of its own.
    room.On(1, [&] {
        EXPECT_FALSE(SpawnManager::GetSpawnPoint(held[0])->IsUsed());
        SpawnManager::GetSpawnPoint(6)->Take(999);
    });
    const int actor = room.On(1, [] { return Network::Client().LocalPlayer().ActorNumber(); });
    room.On(0, [&] { Network::Client().SetMasterClient(*Network::Client().FindPlayer(actor)); });
    ASSERT_TRUE(room.Until(1, [] { return Network::IsMasterClient(); }, 1.0f));
    room.Run(0.3f);

    room.On(1, [&] {
        for (const Ref<SpawnPoint>& point : manager->SpawnPoints()) {
            const auto holder = std::find(held.begin(), held.end(), point->originalIdx);
            const int expected = holder == held.end() ? -1 : avatars[size_t(holder - held.begin())];
            EXPECT_EQ(point->usedViewId, expected) << point->Name();
            EXPECT_EQ(point->IsUsed(), expected != -1) << point->Name();
        }
    });
}

/// The points and a spawn manager on every client, and players made by hand.
void AddPointsAndPlayers(Room& room) {
    room.Each([](Stage& stage) {
        stage.Add(
            R"({"NetManager": {"connectOnStartUp": false, "autoJoinDefaultRoom": false, "autoDropInPlayers": false}})");
        stage.DefineTemplate("Player", R"({"layer": "Player", "SphereCollider": {"radius": 0.3}, "NetView": {},
            "AvatarPlayer": {"entType": "Player"}})");
        stage.Add(kPoints);
        stage.Add(R"({"name": "Spawns", "NetView": {}, "SpawnManager": {}})");
    });
}

// A player comes into the room just as its master's line goes dead: the request for a first place goes to the master
// that the server still knows, and the next master never hears of it, so the newcomer asks that one again.
TEST(AFirstPlace, IsAskedOfTheNextMasterWhenTheMasterGoesBeforeAnswering) {
    Room room(3, {.delayMs = 50});
    AddPointsAndPlayers(room);
    room.Join(0);
    room.Join(1);
    room.Kill(0);
    room.Join(2);
    const int avatar = room.On(2, [] {
        EXPECT_EQ(Network::Client().MasterClient()->ActorNumber(), 1) << "the master's silence has not ended it yet";
        return Network::Instantiate("Player", kZero, kIdentity)->GetComponent<AvatarBase>()->ViewID();
    });
    ASSERT_TRUE(room.Until(1, Network::IsMasterClient, 6.0f));
    EXPECT_TRUE(room.Until(2, AvatarPlayer::LocalPlayerHasSpawned, 3.0f)) << "the newcomer has no place";
    room.On(1, [&] {
        const Ref<AvatarBase> newcomer = AvatarBase::FindAvatar(avatar);
        ASSERT_TRUE(newcomer);
        const Ref<SpawnPoint> point = SpawnManager::GetSpawnPoint(newcomer->SpawnIndex());
        ASSERT_TRUE(point);
        EXPECT_EQ(point->usedViewId, avatar) << "the new master holds the newcomer's place";
    });
}

// The same, where the newcomer is the only one left: it becomes master and answers itself.
TEST(AFirstPlace, IsTakenByTheNewcomerItselfWhenItBecomesMasterBeforeAnAnswer) {
    Room room(2, {.delayMs = 50});
    AddPointsAndPlayers(room);
    room.Join(0);
    room.Join(1);
    room.Kill(0);
    room.On(1, [] { Network::Instantiate("Player", kZero, kIdentity); });
    ASSERT_TRUE(room.Until(1, Network::IsMasterClient, 6.0f));
    EXPECT_TRUE(room.Until(1, AvatarPlayer::LocalPlayerHasSpawned, 3.0f)) << "the newcomer has no place";
}

}  // namespace
}  // namespace qh
