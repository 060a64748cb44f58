/*
 * Plays ReturnToTown and LoadNetworkScene in small flows on the simulated clients of one Town, and
 * checks who is master, who is in the room and which scene each client ends in. Town::On starts a
 * flow on one client, the town then runs on with a 30 ms delay, and Town::Each reads the result
 * from all clients. Steps within a test build on the state the earlier ones left, so their order
 * matters.
 */
#include "engine/graph/blackboard.h"
#include "game/app/game_manager.h"
#include "game/net/net_manager.h"
#include "game/net/town.h"

namespace qh {
namespace {

using testing::ElementsAre;

// The SetVar node comes after ReturnToTown, so home turns true when the return has finished. The
// doubled braces are fmt's escape for single ones in the JSON.
Ref<ActionFlow> StartReturn(Stage& stage, bool attemptReconnect = false) {
    const Ref<ActionFlow> flow = stage.Add<ActionFlow>(fmt::format(R"({{"ActionFlow": {{"nodes": [
        {{"ReturnToTown": {{"spawnTag": "porch", "attemptReconnect": {}}}}},
        {{"SetVar<bool>": {{"variable": "$home", "variableValue": true}}}}]}},
        "Blackboard": {{"variables": {{"bool": {{"home": false}}}}}}}})",
                                                                   attemptReconnect));
    flow->StartActions();
    return flow;
}

bool IsHome(const Ref<ActionFlow>& flow) {
    return flow && flow->GetBlackboard()->GetValue<bool>("home");
}

// The master of three hands its role on before it goes, and the other two play on.
TEST(SceneRoom, TheMasterHandsItsRoleOnAndLeavesTheOthersTogether) {
    Town town(3, {.delayMs = 30});
    town.Arrive({0, 1, 2});
    Ref<ActionFlow> flow;
    town.On(0, [&](Stage& stage) { flow = StartReturn(stage, true); });
    // Ten times the network delay, so each client knows the new master, yet short of the half
    // second after which client 0 leaves.
    town.Run(0.3f);
    EXPECT_THAT(town.Each([] { return Network::IsMasterClient(); }), ElementsAre(false, true, false));
    EXPECT_THAT(town.Each([] { return Network::InRoom(); }), ElementsAre(true, true, true)) << "it waits half a second";

    EXPECT_TRUE(town.Until(0, [&] { return IsHome(flow); }));
    town.On(0, [](Stage& stage) {
        EXPECT_EQ(stage.log.Count("[ReturnToTown] Handing off master client"), 1);
        EXPECT_EQ(stage.log.Count("[ReturnToTown] Leaving room"), 1);
        EXPECT_FALSE(stage.log.Contains("[ReturnToTown] Attempting to reconnect")) << "the leave took a moment";
        EXPECT_TRUE(GameManager::IsReloadingTown);
        EXPECT_FALSE(GameManager::IsLoadingFromTown);
        EXPECT_EQ(GameManager::ActiveSpawnTag().Name, "porch");
    });
    town.Run(1.0f);
    EXPECT_THAT(town.Each(NetManager::GetPlayerCount), ElementsAre(0, 2, 2));
    EXPECT_THAT(town.Each([] { return Network::IsMasterClient(); }), ElementsAre(false, true, false));

    // Neither a player who is not master nor a master alone has anybody to hand the role to.
    for (const int client : {2, 1}) {
        // Client 2 has to go first, which leaves client 1, the master, alone. The other way round
        // client 1 would still have somebody to hand the role to.
        town.On(client, [&](Stage& stage) { flow = StartReturn(stage); });
        EXPECT_TRUE(town.Until(client, [&] { return IsHome(flow); }));
        town.On(client,
                [](Stage& stage) { EXPECT_EQ(stage.log.Count("[ReturnToTown] Handing off master client"), 0); });
    }
    EXPECT_THAT(town.Each(NetManager::GetPlayerCount), ElementsAre(0, 0, 0));

    // Once out of the room the way home is clear at once.
    town.On(1, [&](Stage& stage) {
        flow = StartReturn(stage);
        EXPECT_TRUE(IsHome(flow));
    });
}

TEST(SceneRoom, OnlyTheMasterTakesEveryoneToAScene) {
    Town town(2, {.delayMs = 30});
    town.Each([](Stage& stage) { stage.DefineScene("mine", R"([{"template": "__Game__"}])"); });
    town.Arrive({0, 1});
    // The fields text is pasted right behind the scene name, so it must be empty or start with a
    // comma. Returns the scene of each client three seconds later.
    const auto load = [&](int client, const char* fields) {
        town.On(client, [&](Stage& stage) {
            stage
                .Add<ActionFlow>(std::string(R"({"ActionFlow": {"nodes": [{"LoadNetworkScene": {"sceneName": "mine")") +
                                 fields + "}}]}}")
                .StartActions();
        });
        town.Run(3.0f);
        return town.Each([] { return GameManager::CurrentSceneName(); });
    };
    EXPECT_THAT(load(1, ""), ElementsAre("townhub", "townhub"));
    EXPECT_THAT(load(1, R"(, "localPlayerOnly": true)"), ElementsAre("townhub", "mine"));
    EXPECT_THAT(load(0, ""), ElementsAre("mine", "mine"));
}

}  // namespace
}  // namespace qh
