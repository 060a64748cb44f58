/*
 * Checks the nodes that write a match's settings into the platform room and those that read them
 * back, with client 0 as the room's owner and client 1 as a guest. The constructor must log both
 * in before client 0 creates the room and client 1 joins it by its id. Run starts a new flow with
 * fresh variables on one client and returns a single variable, while the flow member keeps the
 * latest flow for further reads. What the guest learns of the owner's settings comes through the
 * platform room, as their networking rooms are separate.
 */
#include "engine/graph/blackboard.h"
#include "engine/net/network.h"
#include "game/flow/action_flow.h"
#include "game/match/game_variables_manager.h"
#include "game/platform/platform.h"
#include "game/ui/match/ui_next_map.h"
#include "support/room.h"

namespace qh {
namespace {

using testing::ElementsAre;

constexpr char kPlatformAlone[] = R"({"Platform": {"autoJoinNetworkRooms": false, "matchmakingPools": [{}]}})";

/// The owner of a platform room and a guest in it, each offline in a networking room of its own.
class GameInfo : public testing::Test {
protected:
    GameInfo() {
        users.Each([](Stage& stage) {
            stage.Add(kPlatformAlone);
            stage.Add(R"({"GameVariablesManager": {}, "Blackboard": {}})");
            EXPECT_TRUE(stage.RunUntil(Platform::IsLoggedIn));
            // Offline is set before joining, so "match" is a local room for each client and
            // carries nothing between them.
            Network::Client().SetOffline(true);
            Network::Client().JoinOrCreateRoom("match");
        });
        // No callback is passed, so the wait for CurrentRoom is what tells that the room exists.
        // Its id is handed out of the call for the guest to join by.
        const uint64_t room = users.On(0, [](Stage& stage) {
            Platform::CreateRoom2({GameModeType::Shootout}, RoomPrivacy::Public, 4, nullptr);
            stage.RunUntil([] { return Platform::CurrentRoom() != nullptr; });
            return Platform::CurrentRoom()->id;
        });
        users.On(1, [&](Stage& stage) {
            Platform::JoinRoom(room, nullptr);
            EXPECT_TRUE(stage.RunUntil([] { return Platform::CurrentRoom() != nullptr; }));
        });
    }

    /// Runs the nodes to their end, and gives the value of a variable of the flow's.
    template <class T = std::string>
    T Run(int client, const std::string& nodes, std::string_view variable = "way") {
        return users.On(client, [&](Stage& stage) {
            // The starting values differ from what the tests expect to be read, so an untouched
            // variable can be told from a written one: kills and areas start at 1, places at 0.
            flow = stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [)" + nodes + R"(]},
                "Blackboard": {"variables": {"text": {"way": "", "level": "", "kind": "", "shown": "", "next": ""},
                    "int": {"kills": 1, "places": 0, "areas": 1}, "float": {"time": 1}, "bool": {"ff": true},
                    "GameModeType": {"mode": "Undefined"}}}})");
            flow->StartActions();
            // The wait is not checked. A flow that does not end in time gives back whatever the
            // variable holds, such as an empty $way, and the caller's comparison fails.
            stage.RunUntil([&] { return !flow->IsRunning(); });
            return flow->GetBlackboard()->GetValue<T>(variable);
        });
    }
    // Takes a node with its outer brace still open, then adds the two lists of links and closes
    // it.
    static std::string Branches(const std::string& node) {
        return node + R"(, "links": [[{"SetVar<text>": {"variable": "$way", "variableValue": "success"}}],
                                     [{"SetVar<text>": {"variable": "$way", "variableValue": "failure"}}]]})";
    }

    Room users{2, {.delayMs = 20}};
    Ref<ActionFlow> flow;
};

TEST_F(GameInfo, TheOwnerWritesTheSettingsAndEveryoneReadsThem) {
    const char* kShootout = R"({"SetShootoutGameInfo": {"killCount": 20, "timeLimit": 300, "randomLevel": true})";
    // The node takes its success link for a guest as well, so the branch alone does not tell
    // whether anything was written. The kill count of 0 does.
    EXPECT_EQ(Run(1, Branches(kShootout)), "success") << "a guest goes on";
    EXPECT_EQ(users.On(1, GameVariablesManager::KillCount), 0) << "and sets nothing";
    EXPECT_EQ(Run(0, Branches(kShootout)), "success");
    EXPECT_EQ(users.On(0, GameVariablesManager::LevelName), "saloon") << "with no names to choose from";
    EXPECT_EQ(users.On(0, GameVariablesManager::KillCount), 20);

    // Run returns text by default, so FormatText turns the number in $kills into the "20" that is
    // compared.
    EXPECT_EQ(Run(1, R"({"GetShootoutGameInfo": {"gameMode": "$mode", "killCount": "$kills", "timeLimit": "$time",
                                                  "levelName": "$level", "playerCount": "$places"}},
                        {"FormatText<int>": {"variable": "$kills", "destVariable": "$way", "format": "{0}"}})"),
              "20");
    // Reading the room also fills the guest's own GameVariablesManager, not just the flow's
    // variables.
    EXPECT_EQ(users.On(1, GameVariablesManager::LevelName), "saloon");
    EXPECT_EQ(users.On(1, GameVariablesManager::DefaultRoundTimeOut), 300.0f);
    // These are the 4 places the constructor created the room with; the settings node gave no
    // player count.
    EXPECT_EQ(users.On(1, [&] { return flow->GetBlackboard()->GetValue<int>("places"); }), 4);
    EXPECT_EQ(users.On(1, [&] { return flow->GetBlackboard()->GetValue<GameModeType>("mode"); }),
              GameModeType::Shootout);
    // The owner has written no friendly fire entry, so $ff keeps its starting value of true.
    EXPECT_TRUE(Run<bool>(1, R"({"GetHordeGameInfo": {"friendlyFire": "$ff"}})", "ff")) << "which the room lacks";
    EXPECT_TRUE(users.On(1, GameVariablesManager::FriendlyFire));

    Run(0, R"({"SetShootoutGameInfo": {"randomLevel": true, "levelNames": ["alpine", "streets"]}})");
    // Either name may be drawn, so both are accepted. The entry is read from the room on the
    // guest's side, without a node in between.
    EXPECT_THAT(users.On(1,
                         [] {
                             Bindable<std::string> level;
                             Platform::GetCurrentRoomInfo("levelname", level);
                             return level.Get();
                         }),
                testing::AnyOf("alpine", "streets"));
    EXPECT_EQ(Run(1, Branches(R"({"CheckValidGameInfo": {})")), "success");
}

TEST_F(GameInfo, AStartedMatchAndAChosenNextMapAreTold) {
    EXPECT_EQ(Run(1, Branches(R"({"IsMatchStarted": {"gameMode": "Shootout"})")), "failure");
    // This also moves the room from Shootout to Robbery, which the questions below rely on: a
    // started match is confirmed for Robbery and denied for QuickDraw.
    EXPECT_EQ(Run(0, Branches(R"({"SetRobberyGameInfo": {"killsPerArea": 7})")), "success");
    Run(0, R"("SetMatchStarted")");
    EXPECT_EQ(Run(1, Branches(R"({"IsMatchStarted": {"gameMode": "Robbery"})")), "success");
    EXPECT_EQ(Run(1, Branches(R"({"IsMatchStarted": {"gameMode": "QuickDraw"})")), "failure");

    // The choice is set by hand on the guest, whose flow then reads it.
    users.On(1, [] {
        GameVariablesManager::SetEnableNextMap(true);
        GameVariablesManager::SetNextGameMode(GameModeType::Robbery);
        GameVariablesManager::SetNextMapName("Train Heist");
        GameVariablesManager::SetNextLevelName("trainheist");
    });
    const std::string check = Branches(R"({"CheckNextMapEnabled": {"gameMode": "$mode", "gameModeStr": "$kind",
        "levelSelectedText": "$shown", "infoLevelName": "$next", "killCount": "$kills", "timeLimit": "$time",
        "killsPerArea": "$areas"})");
    // The mode is given back in lower case, and the 7 kills per area are those the owner set.
    // $kills keeps its starting 1, while $time becomes 480 although no time limit was given above.
    EXPECT_EQ(Run(1, check), "success");
    users.On(1, [&] {
        const Blackboard& board = *flow->GetBlackboard();
        EXPECT_EQ(board.GetValue<std::string>("kind") + "|" + board.GetValue<std::string>("shown") + "|" +
                      board.GetValue<std::string>("next"),
                  "robbery|Train Heist|trainheist");
        EXPECT_EQ(board.GetValue<int>("areas"), 7);
        EXPECT_EQ(board.GetValue<int>("kills"), 1);
        EXPECT_EQ(board.GetValue<float>("time"), 480.0f);
        // A successful check clears the flag, which is why the same nodes take the failure link on
        // the next run.
        EXPECT_FALSE(GameVariablesManager::EnableNextMap());
    });
    EXPECT_EQ(Run(1, check), "failure") << "the choice is used once";
}

// The owner of the platform room tells those who look for rooms what comes next; a guest only shows it.
TEST_F(GameInfo, TheOwnersNextMapIsWrittenIntoTheRoom) {
    // Both clients go through the same steps, so a difference in who writes to the room can come
    // only from who owns it.
    users.Each([&](Stage& stage) {
        GameVariablesManager::SetKillCount(12);
        GameVariablesManager::SetDefaultRoundTimeOut(240.0f);
        GameVariablesManager::SetLevelNameShort("saloon");
        stage.Add(R"({"NetView": {}, "GameMode": {"currentType": "Shootout"}})");
        // The two lists run in parallel, the shown name and the level name at the same index. The
        // current level is "saloon", so one cycle moves on to "traindepot".
        stage
            .Add<UINextMap>(R"({"NetView": {}, "UINextMap": {"shootoutMaps": ["Saloon", "Train Depot", "Fort"],
            "shootoutMapNames": ["saloon", "traindepot", "fort_shootout"]}})")
            .CycleNextMap();
        // Leaves time for the owner's entries to reach the guest over the delayed connection.
        stage.Run(0.5f);
    });
    // Joins the room's four entries, with "-" for a missing one, and the client's own next level,
    // so one string shows both what was shared and what was chosen.
    const auto entries = users.Each([] {
        const Online::DataStore& store = Platform::CurrentRoom()->dataStore;
        std::string text;
        for (const char* key : {"gamemode", "killcount", "timelimit", "levelname"}) {
            const auto found = store.find(key);
            text += found == store.end() ? "-" : found->second;
            text += " ";
        }
        return text + GameVariablesManager::NextLevelName();
    });
    // The levelname entry now holds the next map and no longer the current one, and the time limit
    // is written as 240 without decimals.
    EXPECT_THAT(entries, ElementsAre("Shootout 12 240 traindepot traindepot", "Shootout 12 240 traindepot traindepot"));
    // The guest must not even try to write, since an attempt would leave this line in its log.
    users.On(1, [](Stage& stage) { EXPECT_EQ(stage.log.Count("SetCurrentRoomInfo called when not room owner"), 0); });
}

}  // namespace
}  // namespace qh
