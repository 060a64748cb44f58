/*
 * Drives the nodes that create, find, join and leave rooms, and checks the branch taken, the log
 * and the state of the network. The fixture's tests use a single stage, while the ConnectionRoom
 * tests use a Town of two clients and run code on one of them through town.On. Results come back
 * through the blackboard: a node's first list of links writes one word into $way and its second
 * another, and $runs counts runs. Nodes that wait need time to be run, so many checks come in
 * pairs just before and just after a time-out.
 */
#include "engine/base/enum.h"
#include "engine/graph/blackboard.h"
#include "engine/net/backend.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_variables_manager.h"
#include "game/net/net_manager.h"
#include "game/net/server_that_never_creates.h"
#include "game/net/town.h"
#include "game/platform/platform.h"
#include "server/quotas.h"

namespace qh {
namespace {

using testing::ElementsAre;
using namespace protocol;

constexpr char kPlatformAlone[] = R"({"Platform": {"autoJoinNetworkRooms": false, "matchmakingPools": [{}]}})";

/// A flow of one node, with a second flow that counts its runs and a variable that says which way it went.
class Connection : public testing::Test {
protected:
    // The text is pasted into the node list, so it may hold several nodes parted by commas. The
    // #count flow shares the blackboard, which is how a time-out shows up in $runs. Every call
    // replaces the flow member, so Text and Runs read the newest flow, with its variables back at
    // their starting values.
    void Start(const std::string& node) {
        flow = stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [)" + node + R"(]},
            "ActionFlow#count": {"nodes": [{"IncrementInt": {"variable": "$runs"}}]},
            "Blackboard": {"variables": {"int": {"runs": 0}, "text": {"way": "", "mode": "none"},
                                         "GameModeType": {"gameMode": "Shootout"}}},
            "children": [{"name": "Label", "TextMesh": {}}]})");
        flow->StartActions();
    }
    // The node must come with its outer brace still open, because the links are added inside it
    // and the brace is closed here: {"IsRoomOwner": {} becomes {"IsRoomOwner": {}, "links":
    // [...]}.
    static std::string Branches(const std::string& node) {
        return node + R"(, "links": [[{"SetVar<text>": {"variable": "$way", "variableValue": "success"}}],
                                     [{"SetVar<text>": {"variable": "$way", "variableValue": "failure"}}]]})";
    }
    std::string Text(std::string_view name) const { return flow->GetBlackboard()->GetValue<std::string>(name); }
    int Runs() const { return flow->GetBlackboard()->GetValue<int>("runs"); }

    Stage stage;
    Ref<ActionFlow> flow;
};

// A server that takes the request to create a game and never answers it: the player hears of it once, the node
// waits on, and the hub goes on as before. A new run of the node may time out again.
TEST_F(Connection, AGameThatIsNeverCreatedIsReportedOnceAndTheHubGoesOn) {
    ServerThatNeverCreates server;
    // The address is set before the town boots, so that the town connects to this server.
    Backend::Configure({.server = server.Address()});
    Town::Boot(stage);
    const auto inTown = [] {
        return GameManager::IsTownLoaded() && Network::InRoom() && AvatarPlayer::GetLocalAvatar();
    };
    ASSERT_TRUE(server.RunUntil(stage, inTown, 30.0f));

    Start(Branches(R"({"CreateGame": {"timeOutActions": "#count"})"));
    // The node names no time limit, so its default applies. The checks at 19.5 s and 20.5 s close
    // in on it from both sides.
    server.Run(stage, 19.5f);
    EXPECT_EQ(Runs(), 0);
    server.Run(stage, 1.0f);
    EXPECT_EQ(Runs(), 1);
    EXPECT_EQ(GameVariablesManager::RoomJoinError(), "Could not create game.\n\nPlease try again later!");
    // Another 40 s is about twice the time-out: a node that reported again on every time-out would
    // raise the count here.
    server.Run(stage, 40.0f);
    EXPECT_EQ(Runs(), 1);
    EXPECT_EQ(Text("way"), "") << "it waits for an answer";
    EXPECT_EQ(stage.log.Count("[CreateGame] Timed out creating game: Shootout|True Server: True|Joined"), 1);

    EXPECT_TRUE(inTown());
    EXPECT_EQ(NetManager::GetRoomName(), Town::kHubRoom);
    bool friendsAnswered = false;
    // The flag takes the callback's own result, so an answer that reports failure leaves it false
    // and the wait runs out.
    Platform::QueryFriends(Platform::QueryType::LoggedIn, {&stage, [&](bool ok) { friendsAnswered = ok; }});
    EXPECT_TRUE(server.RunUntil(stage, [&] { return friendsAnswered; }, 2.0f)) << "the services still answer";

    // A restart keeps the blackboard, so $runs goes on from 1 to 2 when the second time-out
    // passes.
    flow->RestartActions();
    server.Run(stage, 21.0f);
    EXPECT_EQ(Runs(), 2);
}

// Nothing to connect to: the player hears of it once, after the node's time-out; the node tries to connect once more
// after half a minute of waiting and gives up, stopping its flow, half a minute after that.
TEST_F(Connection, AConnectionThatNeverComesIsToldOnceRetriedOnceAndGivenUp) {
    // No town is booted in this test, so the manager whose RoomJoinError is read below is added by
    // hand.
    stage.Add(R"({"GameVariablesManager": {}, "Blackboard": {}})");
    // The node after the wait raises $runs too. A count that stays at 1 therefore proves two
    // things: the time-out was told once, and the flow never got past the wait.
    Start(R"({"WaitForConnect": {"connectType": "InRoom", "timeOutSecs": 5, "timeOutActions": "#count"}},
             {"IncrementInt": {"variable": "$runs"}})");
    // 4.5 s and then 5.5 s lie on either side of the 5 s given to the node.
    stage.Run(4.5f);
    EXPECT_EQ(Runs(), 0);
    stage.Run(1.0f);
    EXPECT_EQ(Runs(), 1);
    EXPECT_EQ(GameVariablesManager::RoomJoinError(),
              "Timed out connecting to the room.\n\nPlease check your internet connection and try again later!");

    // This brings the time to 31.5 s, past the first half minute but short of the second, so the
    // retry has come and the giving up has not. The next 30 s lead to 61.5 s, past both.
    stage.Run(26.0f);
    EXPECT_EQ(stage.log.Count("[WaitForConnect] Try reconnect."), 1);
    EXPECT_EQ(stage.log.Count("[WaitForConnect] Force timeout."), 0);
    stage.Run(30.0f);
    EXPECT_EQ(stage.log.Count("[WaitForConnect] Try reconnect."), 1);
    EXPECT_EQ(stage.log.Count("[WaitForConnect] Force timeout."), 1);
    // How often the node logs that it waits is not fixed here. It is enough that the number stands
    // still for 5 s, since a node that still ran would add to it.
    const int waits = stage.log.Count("[WaitForConnect] Waiting for InRoom");
    stage.Run(5.0f);
    EXPECT_EQ(stage.log.Count("[WaitForConnect] Waiting for InRoom"), waits) << "the flow has stopped";
    EXPECT_EQ(Runs(), 1) << "told once, and the node never went on";
}

TEST_F(Connection, AGameIsCreatedForTheModeWithItsPlacesAndPrivacy) {
    stage.Add(kPlatformAlone);
    ASSERT_TRUE(stage.RunUntil(Platform::IsLoggedIn));
    // The places are those the platform room must end up with, which need not equal the maxPlayers
    // asked for.
    struct Case {
        const char* fields;
        uint32_t places;
        Online::JoinPolicy policy;
    };
    using enum Online::JoinPolicy;
    // Horde asked for 3 players gets 4 places, while Survival keeps its 2 and the other rows their
    // 3. Turning isPublic off narrows who may join to friends of members. The last row takes its
    // mode from a variable and sets the time-out to 0, and must still succeed.
    for (const auto& [fields, places, policy] : {
             Case{R"("gameMode": "Horde", "maxPlayers": 3)", 4, Everyone},
             Case{R"("gameMode": "Survival", "maxPlayers": 2)", 2, Everyone},
             Case{R"("maxPlayers": 3, "isPublic": false)", 3, FriendsOfMembers},
             Case{R"("gameMode": "$gameMode", "maxPlayers": 3, "timeOutSecs": 0)", 3, Everyone},
         }) {
        // The added brace closes the node's fields and not the node itself, as Branches expects.
        Start(Branches(std::string(R"({"CreateGame": {)") + fields + "}"));
        // The new flow starts with an empty $way, so this waits for the answer to this case and
        // not to the one before.
        ASSERT_TRUE(stage.RunUntil([&] { return !Text("way").empty(); })) << fields;
        EXPECT_EQ(Text("way"), "success") << fields;
        EXPECT_EQ(Platform::CurrentRoom()->maxUsers, places) << fields;
        EXPECT_EQ(Platform::CurrentRoom()->joinPolicy, policy) << fields;
    }
}

TEST_F(Connection, WhatIsMissingIsRetriedEachFrameOrStopsTheFlow) {
    // The number is how often the line must be logged in all. Flows of earlier cases may still be
    // retrying on the same stage, so every case needs a line that no other case can produce.
    const std::tuple<const char*, const char*, int> cases[] = {
        {R"({"JoinGame": {"roomID": "12x"}})", "[JoinGame] Error joining game/room: '12x' is not a decimal number", 4},
        {R"("JoinGame")", "[JoinGame] Error joining game/room: the room id is empty", 4},
        {R"({"JoinRoom": {"roomName": "$"}})", "[JoinRoom] Error - invalid room name", 4},
        {R"("JoinEvent")", "[JoinEvent] EventLauncher not specified!", 4},
        {R"("LeaveEvent")", "[LeaveEvent] EventLauncher not specified!", 4},
        {R"("LaunchEvent")", "[LaunchEvent] EventLauncher not specified!", 4},
        {R"("PrepTownEvent")", "[PrepTownEvent] eventSpawnPointParent not specified!", 4},
        {R"({"LoadNetworkScene": {"sceneName": "$"}})", "[LoadNetworkScene] Error - invalid scene name", 4},
        {R"("CycleNextMap")", "[CycleNextMap] Missing reference to UINextMap!", 4},
        {R"("RandomizeNextMap")", "[RandomizeNextMap] Missing reference to UINextMap!", 4},
        {R"("EnableNextMap")", "[EnableNextMap] Missing nextMapUI!", 4},
        {R"({"FindRoom": {"levelName": "$"}})", "[FindRoom] Error - invalid room level", 1},
        {R"("FindEvent")", "[FindEvent] Error - invalid event launcher", 1},
    };
    for (const auto& [node, line, times] : cases) {
        Start(std::string(node) + R"(, {"IncrementInt": {"variable": "$runs"}})");
        // StartActions makes the first try and the three steps make three more, which gives 4 for
        // a node that is retried. A node that stops its flow logs once. In both cases the next
        // node is not reached, so $runs stays 0.
        stage.Step(3);
        EXPECT_EQ(stage.log.Count(line), times) << node;
        EXPECT_EQ(Runs(), 0) << node;
    }
}

TEST_F(Connection, QuestionsOutsideAnyRoomAreAnsweredAtOnce) {
    // Set by hand, as no client leaves a hub here. It decides the IsLoadingFromTown row.
    GameManager::IsLoadingFromTown = true;
    const std::pair<const char*, const char*> cases[] = {
        {R"({"CheckPlayerCount": {"minPlayerCount": 0})", "failure"},
        {R"({"IsRoomOwner": {})", "failure"},
        {R"({"IsLoadingFromTown": {})", "success"},
        {R"({"IsReturningToTown": {})", "failure"},
        {R"({"IsSpectatorMode": {})", "failure"},
        {R"({"CheckAFKTimeout": {})", "success"},
        {R"({"CheckAFKTimeout": {"timeOutSecs": 0})", "failure"},
    };
    for (const auto& [node, way] : cases) {
        // The stage is not stepped between Start and the check, so the answer has to come within
        // StartActions itself.
        Start(Branches(node));
        EXPECT_EQ(Text("way"), way) << node;
    }

    // The first SetGameVersion writes to the Label child that Start creates; the second has no
    // text to write to, logs that, and lets the flow go on. CheckRoomFull has three lists of links
    // instead of two, and the node after it must not run.
    Start(R"({"QueryGameMode": {"gameMode": "$mode"}}, {"SetGameVersion": {"textMesh": "Label"}}, "SetGameVersion",
             {"CheckRoomFull": {}, "links": [[], [], []]}, {"IncrementInt": {"variable": "$runs"}})");
    EXPECT_EQ(Text("mode"), "none");
    EXPECT_EQ(flow->GetComponentInChildren<TextMesh>()->Text(), "Version: 8396\nBuildDate: 2020.06.09 - 23:00PM");
    EXPECT_EQ(stage.log.Count("[SetGameVersion] No text object is assigned"), 1);
    EXPECT_EQ(stage.log.Count("[CheckRoomFull] Room: *NotInRoom* IsFull = False"), 1);
    stage.Step(2);
    EXPECT_EQ(Runs(), 0) << "with three links the way ends at the question";
}

TEST(ConnectionRoom, LeavingTheHubTakesOneStepAndWaitsForTheMasterServer) {
    Town town(2, {.delayMs = 30});
    town.Arrive({0, 1});
    Ref<ActionFlow> flow;
    // The flow is created on the second client's stage, and the reference is kept outside so that
    // later calls can look at it.
    town.On(1, [&](Stage& stage) {
        // CheckPlayerCount follows LeaveTown directly. It takes its second link, "out", because
        // the client has left the room by the time LeaveTown lets the flow go on.
        flow = stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": ["LeaveTown", {"CheckPlayerCount": {}, "links": [
            [{"SetVar<text>": {"variable": "$way", "variableValue": "in"}}],
            [{"SetVar<text>": {"variable": "$way", "variableValue": "out"}}]]}]},
            "Blackboard": {"variables": {"text": {"way": ""}}}})");
        flow->StartActions();
    });
    EXPECT_TRUE(town.Until(1, [&] { return !flow->IsRunning(); }));
    town.On(1, [&] {
        EXPECT_EQ(flow->GetBlackboard()->GetValue<std::string>("way"), "out");
        EXPECT_TRUE(GameManager::IsLoadingFromTown);
        // Checked as soon as the flow has ended: LeaveTown must have held it until the client was
        // back at the master server.
        EXPECT_EQ(Network::Client().State(), ClientState::ConnectedToMasterserver);
    });
    // Two more seconds would show a client being drawn back into the room. The first client has
    // stayed in the hub all along.
    town.Run(2.0f);
    EXPECT_THAT(town.Each([] { return Network::InRoom(); }), ElementsAre(true, false)) << "and it stays out";

    // Asks on the first client whether the room is full for the given mode. The word is read right
    // after StartActions, without a step, so the node has to answer at once.
    const auto checkFull = [&](const char* mode) {
        return town.On(0,
                       [&](Stage& stage) {
                           const Ref<ActionFlow> check = stage.Add<ActionFlow>(std::string(R"({"ActionFlow": {"nodes": [
                {"CheckRoomFull": {"currentGameMode": ")") + mode + R"("}, "links": [
                [{"SetVar<text>": {"variable": "$way", "variableValue": "full"}}],
                [{"SetVar<text>": {"variable": "$way", "variableValue": "free"}}]]}]},
                "Blackboard": {"variables": {"text": {"way": ""}}}})");
                           check->StartActions();
                           return check->GetBlackboard()->GetValue<std::string>("way");
                       });
    };
    // The second client goes back by the room's name, and both must count two players before the
    // question is put.
    town.On(1, [] { NetManager::JoinNamedRoom(std::string(Town::kHubRoom), 10, ""); });
    EXPECT_TRUE(town.Until([] { return NetManager::GetPlayerCount() == 2; }));
    // The same room with the same two players is full for Horde and free for Shootout, so the
    // answer depends on the mode passed in.
    EXPECT_EQ(checkFull("Horde"), "full");
    EXPECT_EQ(checkFull("Shootout"), "free");
}

// A single-player map goes offline and comes back, and a level waits until everyone's avatar is there.
TEST(ConnectionRoom, TheNetworkGoesOfflineAndBackAndTheLevelWaitsForEveryAvatar) {
    Town town(2, {.delayMs = 30});
    town.Arrive({0, 1});
    const std::string way = town.On(0, [](Stage& stage) {
        const Ref<ActionFlow> flow = stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": ["TakeNetworkOffline",
            {"TakeNetworkOnline": {}, "links": [[{"SetVar<text>": {"variable": "$way", "variableValue": "online"}}],
                                              [{"SetVar<text>": {"variable": "$way", "variableValue": "stuck"}}]]}]},
            "Blackboard": {"variables": {"text": {"way": ""}}}})");
        flow->StartActions();
        // The result is not checked here. If the 20 s ran out, $way would still be empty and the
        // comparison with "online" would fail.
        stage.RunUntil([&] { return !flow->IsRunning(); }, 20.0f);
        return flow->GetBlackboard()->GetValue<std::string>("way");
    });
    EXPECT_EQ(way, "online");
    town.On(0, [] {
        EXPECT_FALSE(Network::IsOffline());
        EXPECT_TRUE(Network::Client().IsConnectedAndReady());
    });

    // The first client lost its room by going offline, so it joins again before the avatars are
    // waited for.
    town.On(0, [] { NetManager::JoinNamedRoom(std::string(Town::kHubRoom), 10, ""); });
    EXPECT_TRUE(town.Until([] { return NetManager::GetPlayerCount() == 2; }));
    // Run on the client that stayed. The wait has to end within 5 s of both players being counted.
    const bool waited = town.On(1, [](Stage& stage) {
        const Ref<ActionFlow> flow = stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": ["WaitForPlayers"]}})");
        flow->StartActions();
        return stage.RunUntil([&] { return !flow->IsRunning(); }, 5.0f);
    });
    EXPECT_TRUE(waited);
}

/// Runs a search to its end, and gives the way it went, the mode it was left with and the room.
std::string Search(Town& town, int client, const std::string& node) {
    // The node comes with its outer brace open, as the links are added to it here. The Station
    // child belongs to the flow's own object, so both clients bring a station of their own, with
    // one place.
    return town.On(client, [&](Stage& stage) {
        const Ref<ActionFlow> flow = stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [)" + node + R"(, "links": [
            [{"SetVar<text>": {"variable": "$way", "variableValue": "found"}}],
            [{"SetVar<text>": {"variable": "$way", "variableValue": "lost"}}]]}]},
            "Blackboard": {"variables": {"text": {"way": ""}, "GameModeType": {"mode": "Shootout"}}},
            "children": [{"name": "Station", "NetView": {}, "EventLauncher": {"maxPlayers": 1}}]})");
        flow->StartActions();
        stage.RunUntil([&] { return !flow->IsRunning(); });
        const Blackboard& board = *flow->GetBlackboard();
        // The room's properties are read only while in a room; outside one, or without the entry,
        // the last word is "-".
        const auto mode = Network::InRoom() ? FindProperty<std::string>(Network::Client().Room().properties, "gamemode")
                                            : std::nullopt;
        return fmt::format("{} {} {}", board.GetValue<std::string>("way"),
                           EnumName(board.GetValue<GameModeType>("mode")), mode.value_or("-"));
    });
}

TEST(ConnectionRoom, SearchesMeetInOneRoomAndAStationsPlayersInTheirOwn) {
    Town town(2, {.delayMs = 30});
    town.Arrive({0, 1});
    town.StepOut();
    const std::string saloon = R"({"FindRoom": {"levelName": "saloon", "gameMode": "Shootout"})";
    // The first search succeeds with nobody else looking, and the second must end in the same
    // room, as the equal names show. The middle word keeps its starting value, because this node
    // is given a plain mode and not $mode.
    EXPECT_EQ(Search(town, 0, saloon), "found Shootout Shootout");
    EXPECT_EQ(Search(town, 1, saloon), "found Shootout Shootout");
    const std::vector<std::string> rooms = town.Each(NetManager::GetRoomName);
    EXPECT_EQ(rooms[0], rooms[1]);

    town.StepOut();
    // The text breaks off after "levelName": so that the two searches can add their own level name
    // and closing brace.
    const std::string station = R"({"FindEvent": {"eventLauncher": "Station", "gameMode": "$mode", "levelName": )";
    // The ending _Horde turns $mode from Shootout to Horde. In lower case the ending is not
    // recognised, and the mode stays Shootout.
    EXPECT_EQ(Search(town, 0, station + R"("Courthouse_Horde"})"), "found Horde Horde");
    EXPECT_EQ(Search(town, 1, station + R"("courthouse_horde"})"), "found Shootout Shootout")
        << "names keep their case";
    // Both clients count themselves alone, so the searches did not bring them together.
    EXPECT_THAT(town.Each(NetManager::GetPlayerCount), ElementsAre(1, 1)) << "a private station's room is its own";
}

}  // namespace
}  // namespace qh
