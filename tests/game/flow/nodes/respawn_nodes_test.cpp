/*
 * Runs respawn nodes in an ActionFlow on a simulated stage and judges them by the blackboard, the
 * log and the network's call counts. Start() puts one more node behind the given ones that sets
 * "done", so Done() turns true once the flow has got past everything before it. The tests cover a
 * stage without a room, an offline room with two avatars, and a set of breakable stands below the
 * flow's own object.
 */
#include "engine/graph/blackboard.h"
#include "engine/net/network.h"
#include "game/avatar/avatar_base.h"
#include "game/core/types/characters.h"
#include "game/flow/action_flow.h"
#include "game/weapons/props/breakable.h"
#include "support/hands.h"

namespace qh {
namespace {

struct Sitter : AvatarBase {};

class Respawns : public testing::Test {
protected:
    Respawns() {
        Types::Register<Sitter>();
        AddHands(stage);
        stage.DefineTemplate("Sitter",
                             R"({"NetView": {}, "Sitter": {}, "children": [{"name": "Body", "AvatarBody": {}}]})");
    }

    void Start(const std::string& nodes, std::string_view children = "[]") {
        flow = stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [)" + nodes +
                                     R"(, {"SetVar<bool>": {"variable": "$done", "variableValue": true}}]},
            "Blackboard": {"variables": {"bool": {"done": false}}}, "children": )" +
                                     std::string(children) + "}");
        flow->StartActions();
    }
    bool Done() const { return flow->GetBlackboard()->GetValue<bool>("done"); }
    static int Respawned() {
        // A name that was never called has no entry in the map, so the lookup allows for a miss
        // and reads it as 0.
        const auto& counts = Network::CallCounts();
        const auto found = counts.find("OnRespawnPlayer");
        return found == counts.end() ? 0 : found->second;
    }

    Stage stage;
    Ref<ActionFlow> flow;
};

TEST_F(Respawns, OutsideARoomNobodyMovesButTheWaitStillKeepsTime) {
    Start(
        R"("RespawnNow", "RespawnPlayer", {"RespawnAdvance": {"direction": "Back"}}, "RespawnTeam", "RespawnAvatars")");
    EXPECT_TRUE(Done());
    EXPECT_FALSE(stage.log.Contains("[RespawnAdvance]") || stage.log.Contains("[RespawnTeam]"));

    Start(R"({"RespawnAllPlayers": {"delaySecs": 1}})");
    // The wait is 1 + 0.5 = 1.5 seconds: 1.4 falls just short of it and 1.4 + 0.2 = 1.6 just past
    // it.
    stage.Run(1.4f);
    EXPECT_FALSE(Done()) << "it waits the delay and half a second more";
    stage.Run(0.2f);
    EXPECT_TRUE(Done());
    EXPECT_FALSE(stage.log.Contains("Checking teams"));
    EXPECT_EQ(Respawned(), 0);
}

TEST_F(Respawns, TheMasterRespawnsEveryAvatarButSpectatorsAndChecksTheTeamsUntilTheyAreEven) {
    Network::Client().SetOffline(true);
    Network::Client().JoinOrCreateRoom("saloon", {});
    Network::Instantiate("Sitter", kZero, kIdentity);
    Network::Instantiate("Sitter", kZero, kIdentity, {int(CharacterVariation::Sheriff_01), true, false});
    stage.Step(2);

    Start(R"({"RespawnAvatars": {"delaySecs": 0.5}}, {"RespawnAdvance": {"direction": "Back"}},
             {"RespawnTeam": {"team": "Red"}})");
    // No step has run since Start(), so the half second given to RespawnAvatars does not hold up
    // the flow.
    EXPECT_TRUE(Done());
    EXPECT_EQ(Respawned(), 1);
    EXPECT_TRUE(stage.log.Contains("[RespawnAdvance] === Respawning local player Back ==="));
    EXPECT_TRUE(stage.log.Contains("[RespawnTeam] === Respawning Red team Forward ==="));

    Start(R"({"RespawnAllPlayers": {"delaySecs": 0}}, {"RespawnAllPlayers": {"delaySecs": 0}})");
    ASSERT_TRUE(stage.RunUntil([&] { return Done(); }));
    EXPECT_EQ(stage.log.Count("Checking teams ---------------------"), 2) << "two nodes check once each";
    EXPECT_EQ(stage.log.Count("[RespawnAllPlayers] Using existing teams!!!"), 2);
    // The same flow is run again instead of a new one, because its nodes must remember that they
    // have checked. The variable goes back to false first, or RunUntil would return at once.
    flow->StopActions();
    flow->GetBlackboard()->SetValue("done", false);
    flow->StartActions();
    ASSERT_TRUE(stage.RunUntil([&] { return Done(); }));
    EXPECT_EQ(stage.log.Count("Checking teams ---------------------"), 2) << "and not again";
}

TEST_F(Respawns, BreakablesFillAgainEvenWhereSwitchedOff) {
    Start(R"("WaitOneFrame", {"RespawnBreakables": {}}, {"RespawnBreakables": {"respawnerParent": "Area"}})",
          R"([{"name": "Area", "children": [{"template": "Props/BottleStand"},
              {"template": "Props/BottleStand", "active": false, "position": [1, 0, 0]}]}])");
    const auto unfilled = [&] {
        // Child(1) is the stand that is switched off, so its respawners have to be asked for with
        // Inactive::Include.
        const auto respawners =
            flow->GetObject().Find("Area")->Child(1).GetComponentsInChildren<BreakableRespawner>(Inactive::Include);
        return std::ranges::count_if(respawners, [](const auto& one) { return !one->GetLastItemSpawned(); });
    };
    EXPECT_EQ(unfilled(), 3) << "a stand that is switched off has filled nothing";
    // WaitOneFrame kept both nodes back until here, which left time to count the empty respawners.
    stage.Step();
    EXPECT_TRUE(Done());
    EXPECT_EQ(unfilled(), 0);
}

}  // namespace
}  // namespace qh
