/*
 * Runs spawning, despawning, waiting and damage nodes in an ActionFlow on a test Stage. Start puts
 * the given nodes in a new flow whose last node sets the blackboard value done, so Done tells
 * whether control got past them. Nodes that need no wait get there inside Start; the others need
 * frames from Stage::Step or Stage::Run. The member flow holds the newest flow, while the objects
 * of earlier ones stay on the stage and run on. Going offline and joining a room makes the single
 * client a master, which the networked spawns rely on.
 */
#include "engine/graph/blackboard.h"
#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/ai/monsters/monster_spawn.h"
#include "game/ai/paths/path_group.h"
#include "game/flow/action_flow.h"
#include "game/match/score/card.h"
#include "game/weapons/damage/damageable.h"
#include "game/weapons/props/shootable_target.h"
#include "support/hands.h"

namespace qh {
namespace {

// Empty subclasses that give the templates a component to name. A test must register the type
// before it defines a template with it.
struct TestBot : AvatarBot {};
struct TestMonster : MonsterBase {};

/// A flow on an object with three points and a flag that the flow's end sets.
class Spawning : public testing::Test {
protected:
    // The crate has no component at all, so it also serves as the wrong kind of prefab for nodes
    // that want a card or a target.
    Spawning() { stage.DefineTemplate("Crate", R"({"name": "Crate"})"); }

    /// A scene allows one scene pool, so only a flow that asks has one.
    static constexpr std::string_view kPool = R"(, {"name": "Pool", "ScenePool": {"isNetworkScenePool": false,
                                                  "objectCaches": [{"template": "@Crate", "cacheSize": 1}]}})";

    // The nodes are pasted into a JSON list, so one call can pass several, parted by commas; a
    // node without fields may be a bare string. Text in moreChildren must start with a comma,
    // because it follows the child B.
    void Start(const std::string& nodes, std::string_view moreChildren = "") {
        flow = stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [)" + nodes +
                                     R"(, {"SetVar<bool>": {"variable": "$done", "variableValue": true}}]},
            "Blackboard": {"variables": {"bool": {"done": false}}},
            "children": [{"name": "O"}, {"name": "A", "position": [1, 0, 0]}, {"name": "B", "position": [0, 0, 5]})" +
                                     std::string(moreChildren) + "]}");
        flow->StartActions();
    }
    bool Done() const { return flow->GetBlackboard()->GetValue<bool>("done"); }
    // Looks at scene roots alone, so a crate waiting in the pool or attached to a point is not
    // counted. The prefix match lets a copy carry a longer name.
    static int Crates() {
        int count = 0;
        for (const Object& root : Scenes::Roots()) count += root.Name().starts_with("Crate");
        return count;
    }
    // Searches below the newest flow's object and dereferences the result, so the name must exist
    // there.
    Object& Point(std::string_view name) { return *flow->GetObject().Find(name); }

    Stage stage;
    Ref<ActionFlow> flow;
};

TEST_F(Spawning, APooledCopyComesOutShownAndHeldByItsPoint) {
    Start(R"({"SpawnObject": {"objectPrefab": "@Crate", "spawnPoint": "A", "scenePool": "Pool",
                              "attachToSpawnPoint": true}})",
          kPool);
    // No frame has passed yet: a spawn from the pool completes within Start.
    EXPECT_TRUE(Done());
    ASSERT_EQ(Point("A").ChildCount(), 1);
    const Object& crate = Point("A").Child(0);
    EXPECT_TRUE(crate.IsActive());
    EXPECT_THAT(crate.Position(), IsNear(Vec3(1, 0, 0)));

    Start(R"({"SpawnObject": {"objectPrefab": "@Crate", "spawnPoint": "B"}})");
    EXPECT_TRUE(Done()) << "from the object pool";
    // The first crate hangs under the earlier flow's A and is no root, so the one at B makes the
    // count 1.
    EXPECT_EQ(Crates(), 1);
}

TEST_F(Spawning, AMissingTemplateStopsTheFlowAndIsToldOnce) {
    Start(R"({"SpawnObject": {"spawnPoint": "A"}})");
    EXPECT_TRUE(flow->HasErrors());
    stage.Step();
    EXPECT_FALSE(Done()) << "the flow halts";
    // A restart meets the same error again, yet the log below still holds the complaint once.
    flow->StopActions();
    flow->StartActions();
    EXPECT_TRUE(flow->HasErrors());
    EXPECT_EQ(stage.log.Count("[SpawnObject] Invalid SpawnObject action | objectPrefab = constant | value = "
                              "<color=#ff6457>Unassigned</color>"),
              1);

    Start(R"({"SpawnCard": {"cardPrefab": "@Crate", "reportErrors": false}})");
    EXPECT_TRUE(Done()) << "a flow that does not report goes on";
    EXPECT_EQ(stage.log.Count("[SpawnCard]"), 0);
}

TEST_F(Spawning, RandomDropsTakeAFrameEachAndUseUpTheirPoints) {
    // Two drops on two points complete on the third frame; a third drop finds no point left.
    for (const int drops : {2, 3}) {
        // A is listed twice but gives one place, so there are two points for three entries. The
        // first drop falls in Start and the second in the first step. The second step then either
        // completes the node or looks for a third point in vain.
        Start(fmt::format(R"({{"SpawnRandomObjects": {{"numItemsToDrop": {}, "spawnPoints": ["A", "B", "A"],
                                                      "spawnItems": [{{"itemPrefab": "@Crate"}}]}}}})",
                          drops));
        stage.Step();
        EXPECT_FALSE(Done());
        stage.Step();
        EXPECT_EQ(Done(), drops == 2);
    }
    // Two crates from each round; the failed third drop made none.
    EXPECT_EQ(Crates(), 4);
    const int complaints = stage.log.Count("[SpawnRandomObjects] missing or too few spawn points for");
    EXPECT_GE(complaints, 1);
    // The flow with three drops is still stuck on the stage and complains once a frame, hence two
    // more after two steps.
    stage.Step(2);
    EXPECT_EQ(stage.log.Count("[SpawnRandomObjects] missing or too few spawn points for"), complaints + 2);

    // A roll that picks no item uses up no point, but counts.
    Start(R"({"SpawnRandomObjects": {"numItemsToDrop": 3, "spawnPoints": ["A"],
                                     "spawnItems": [{"itemPrefab": "@Crate", "randomRangeForDrop": [2, 3]}]}})");
    // Three drops take Start and two steps, and the third step completes the node.
    stage.Step(3);
    EXPECT_TRUE(Done());
    EXPECT_EQ(Crates(), 4);
}

TEST_F(Spawning, ABlastHitsEachDamageableOnceByClosenessOnItsLayers) {
    // Both child colliders lie at the centre of the blast. One hit takes 1000 to 900, while a hit
    // for each collider would leave 800.
    auto& near = stage.Add<Damageable>(R"({"layer": "Player", "Damageable": {"health": 1000}, "children": [
        {"layer": "Player", "SphereCollider": {"radius": 0.1}}, {"layer": "Player", "SphereCollider": {"radius": 0.2}}]})");
    auto& rim = stage.Add<Damageable>(
        R"({"layer": "Character", "position": [0, 0, 2], "Damageable": {"health": 1000}, "SphereCollider": {"radius": 0.1}})");
    // Sits at the centre too, but names no layer, so it shows that the layers decide and not the
    // distance.
    auto& other = stage.Add<Damageable>(R"({"Damageable": {"health": 1000}, "SphereCollider": {"radius": 0.1}})");
    // Its collider begins 2.4 m from the centre and is out of reach, while the one of rim begins
    // at 1.9 m and is hit.
    auto& far = stage.Add<Damageable>(
        R"({"layer": "Player", "position": [0, 0, 2.5], "Damageable": {"health": 1000}, "SphereCollider": {"radius": 0.1}})");
    stage.Step();
    // The exact 900 further down also proves that this blast did no damage.
    Start(R"({"SplashDamage": {}})");
    EXPECT_TRUE(Done()) << "without a centre it does nothing";
    Start(R"({"SplashDamage": {"target": "O"}})");
    EXPECT_TRUE(Done());
    EXPECT_EQ(near.health, 900.0f);
    EXPECT_EQ(rim.health, 969.0f) << "30 and a little, rounded up";
    EXPECT_EQ(other.health, 1000.0f);
    EXPECT_EQ(far.health, 1000.0f);
}

TEST_F(Spawning, WaitsWithNothingToWaitForFailEveryFrame) {
    // Each pair is the node text and the start of its complaint. The complaints differ from case
    // to case, so flows left over from earlier cases do not disturb the counts.
    const std::pair<const char*, const char*> cases[] = {
        {R"("WaitOneFrame", "WaitForLastTarget")", "[WaitForLastTarget] ERROR - no lastTargets to wait for!"},
        {R"({"SpawnMonster": {"monsterSpawns": [null]}})", "[SpawnMonster] Missing setup info on "},
        {R"({"SpawnIdleTarget": {"targetPrefab": "@Crate"}})", "[SpawnIdleTarget] Error - invalid set up "},
        {R"({"SpawnFlyingTarget": {"targetPrefab": "@Crate", "pathName": "$"}})",
         "[SpawnFlyingTarget] Error - invalid set up "},
        {R"({"SpawnFX": {"spawnPoint": "A"}})", "[SpawnFX] Invalid SpawnFX action"},
    };
    for (const auto& [nodes, complaint] : cases) {
        Start(nodes);
        stage.Step(3);
        EXPECT_FALSE(Done()) << nodes;
        // The first case spends Start on WaitOneFrame and can complain in the three steps alone,
        // so three is the least that all cases reach.
        EXPECT_GE(stage.log.Count(complaint), 3) << nodes;
    }

    Start(R"("WaitForMonsters", "KillAllMonsters")");
    stage.Step();
    EXPECT_TRUE(Done()) << "no monster is about";
}

TEST_F(Spawning, AnIdleTargetComesByItsNameInTargetsAndIsWaitedForUntilItGoes) {
    // The plain Crow has no ShootableTarget. That a target appears below although the node names
    // @Crow shows that the template under Targets/ was taken.
    stage.DefineTemplate("Crow", R"({"name": "Crow"})");
    stage.DefineTemplate("Targets/Crow", R"({"name": "Crow", "NetView": {}, "SphereCollider": {"radius": 0.2},
                                             "ShootableTarget": {"playRandomChatter": false}})");
    // Found under Targets/ as well, but without a ShootableTarget, which leads to the prefab error
    // below.
    stage.DefineTemplate("Targets/Crate", R"({"name": "Crate", "NetView": {}})");
    Network::Client().SetOffline(true);
    Network::Client().JoinOrCreateRoom("range", {});

    Start(R"({"SpawnIdleTarget": {"targetPrefab": "@Crate", "targetPosition": "A"}})");
    stage.Step();
    EXPECT_GE(stage.log.Count("[SpawnIdleTarget] Error - prefab is not a ShootableTarget! Object/"), 2);

    Start(R"({"SpawnIdleTarget": {"targetPrefab": "@Crow", "targetPosition": "B"}}, "WaitForLastTarget")");
    // The static is set while Start runs, so the target can be fetched before any frame.
    const Ref<ShootableTarget> crow = ShootableTarget::lastTargetSpawned;
    ASSERT_TRUE(crow);
    EXPECT_THAT(crow->Position(), IsNear(Vec3(0, 0, 5)));
    stage.Run(6.0f);
    EXPECT_FALSE(Done()) << "an idle target does not time out";

    // It takes off when alerted nearby, and without a path it has nowhere to go.
    for (const auto [centre, alerts] : {std::pair("A", 0), {"B", 1}}) {
        Start(fmt::format(R"({{"AlertIdleTargets": {{"actionTarget": "{}"}}}})", centre));
        stage.Run(0.5f);
        EXPECT_EQ(stage.log.Count("[ShootableTarget] pathGroup is null"), alerts) << centre;
    }
    crow->GetObject().SetActive(false);
    stage.Step(2);
    EXPECT_TRUE(Done());

    // A flight that does not loop is waited for by its time alone.
    Types::Register<PathGroup>();
    Start(R"({"SpawnFlyingTarget": {"targetPrefab": "@Crow", "pathGroup": "Paths", "pathName": "river",
                                    "moveTime": 1}})",
          R"(, {"name": "Paths", "PathGroup": {}})");
    const Ref<ShootableTarget> flyer = ShootableTarget::lastTargetSpawned;
    // A new target must have replaced the crow in the static, or the checks below would look at
    // the wrong one.
    ASSERT_TRUE(flyer && flyer != crow);
    // The move takes 1 s: 0.9 s is too early and 1.1 s is past it. The flyer is still active then,
    // so its going away is not what ended the wait.
    stage.Run(0.9f);
    EXPECT_FALSE(Done());
    stage.Run(0.2f);
    EXPECT_TRUE(Done() && flyer && flyer->GetObject().IsActive());
}

TEST_F(Spawning, AMonsterIsWaitedForUntilItGoesAndARoomsOneIsTheMastersToMake) {
    Types::Register<TestMonster, MonsterSpawn>();
    stage.DefineTemplate("Ghoul", R"({"name": "Ghoul", "TestMonster": {}})");
    // Goes in as moreChildren, hence the leading comma.
    const std::string_view place = R"(, {"name": "Grave", "position": [0, 0, 3], "MonsterSpawn": {}})";
    Start(R"({"SpawnMonster": {"monsterPrefabs": ["@Ghoul"], "monsterSpawns": ["Grave"], "networked": true,
                               "sceneObject": true}})",
          place);
    EXPECT_TRUE(flow->HasErrors());
    EXPECT_TRUE(
        stage.log.Contains("[SpawnMonster] action set to spawn a sceneObject when this is not the master client!"));
    EXPECT_FALSE(Scenes::Find<TestMonster>());

    // With one place and one template the draw cannot differ from the last, and takes it again.
    Start(R"({"SpawnMonster": {"monsterPrefabs": ["@Ghoul"], "monsterSpawns": ["Grave"]}})", place);
    for (int run = 0; run < 2; ++run) {
        const Ref<TestMonster> ghoul = Scenes::Find<TestMonster>();
        ASSERT_TRUE(ghoul);
        EXPECT_THAT(ghoul->Position(), IsNear(Vec3(0, 0, 3)));
        stage.Step();
        EXPECT_FALSE(Done());
        // Deactivating the monster is enough to end the wait; it need not be destroyed.
        ghoul->GetObject().SetActive(false);
        stage.Step();
        EXPECT_TRUE(Done());
        flow->StopActions();
        // SetVar can only turn done to true, so without this reset the second run would look
        // finished from its start. It has to come before StartActions, which spawns the next ghoul
        // at once.
        flow->GetBlackboard()->SetValue("done", false);
        flow->StartActions();
    }
}

TEST_F(Spawning, ACardSitsAtItsOffsetAndTheMasterTakesBackTheRoomsCards) {
    AddHands(stage);
    stage.DefineTemplate("Ace", R"({"name": "Ace", "NetView": {}, "BoxCollider": {"size": [0.06, 0.001, 0.09]},
                                    "RigidBody": {}, "Card": {}})");
    Start(R"({"SpawnCard": {"cardPrefab": "@Ace", "spawnPoint": "A", "attachToSpawnPoint": true,
                            "localOffset": [0, 0.1, 0], "localOffsetAngles": [0, 90, 0], "respawnFlipped": false}})");
    EXPECT_TRUE(Done());
    ASSERT_EQ(Point("A").ChildCount(), 1);
    const Ref<Card> ace = Point("A").Child(0).GetComponent<Card>();
    ASSERT_TRUE(ace);
    // A lies at (1, 0, 0), and the local offset lifts the card by 0.1. The quarter turn about the
    // y axis swings its forward from +z to +x, which is kRight.
    EXPECT_THAT(ace->Position(), IsNear(Vec3(1, 0.1f, 0)));
    EXPECT_THAT(ace->GetObject().Forward(), IsNear(kRight));
    EXPECT_FALSE(ace->respawnFlipped);

    Network::Client().SetOffline(true);
    Network::Client().JoinOrCreateRoom("saloon", {});
    const auto cards = [] {
        return std::ranges::count_if(Scenes::FindAll<Card>(), [](const Ref<Card>& card) { return card != nullptr; });
    };
    // The first card was spawned without networkSpawn and before the room was joined. This one
    // belongs to the room, and so DespawnCards takes it and leaves the ace.
    Start(R"({"SpawnCard": {"cardPrefab": "@Ace", "spawnPoint": "B", "networkSpawn": true}})");
    EXPECT_EQ(cards(), 2);
    Start(R"("DespawnCards")");
    stage.Step(2);
    EXPECT_TRUE(ace) << "a card of the level stays";
    EXPECT_EQ(cards(), 1);
}

TEST_F(Spawning, TheMasterSpawnsABotUnderItsIdAndTracksIt) {
    Types::Register<TestBot>();
    AddHands(stage);
    stage.DefineTemplate("TestBot",
                         R"({"NetView": {}, "TestBot": {}, "children": [{"name": "Body", "AvatarBody": {}}]})");
    // Without a bot neither node holds up the flow, so Done alone does not prove a spawn.
    Start(R"({"SpawnBot": {"botPrefab": "@TestBot", "botId": "deputy"}}, {"TrackBot": {"botId": "deputy"}})");
    EXPECT_TRUE(Done());
    EXPECT_FALSE(AvatarBot::Find("deputy")) << "outside a room this client is no master";

    Network::Client().SetOffline(true);
    Network::Client().JoinOrCreateRoom("saloon", {});
    // The bare SpawnBot at the end has no template. It must neither stop the flow nor add to
    // allBots, which stays at 1.
    Start(R"({"SpawnBot": {"botPrefab": "@TestBot", "botId": "deputy"}}, {"TrackBot": {"botId": "deputy"}},
             "SpawnBot")");
    EXPECT_TRUE(Done());
    const Ref<AvatarBot> bot = AvatarBot::Find("deputy");
    ASSERT_TRUE(bot);
    EXPECT_EQ(AvatarBot::botToTrack, bot);
    EXPECT_EQ(stage.log.Count("[SpawnBot] Spawned bot: " + bot->Name()), 1);
    EXPECT_EQ(AvatarBot::allBots.size, 1) << "no template, no bot";
}

}  // namespace
}  // namespace qh
