/*
 * Runs flow nodes that place, give, launch and drop objects, and checks where things end up, what
 * the hands hold and what is logged. Start builds a flow from JSON text, starts it and steps two
 * frames, so a test looks at a flow that has either finished or is still trying. IsRunning tells
 * the two apart: a node that succeeds lets the flow go on to its end, while a failing one is tried
 * again on later frames. The fixture stands a player on a spawn point with a known place, turn and
 * zone, which the expected results are worked out from.
 */
#include "engine/graph/blackboard.h"
#include "engine/scene/loading/scenes.h"
#include "game/flow/action_flow.h"
#include "game/hands/hand_controller.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "support/hands.h"
#include "support/player.h"

namespace qh {
namespace {

// Drops the height before normalizing, so the result has length one and lies level: (6, 5, -4)
// gives about (0.83, 0, -0.55). The input needs some level length, as a vertical one leaves no
// direction.
Vec3 Flat(Vec3 v) {
    return Normalized(Vec3(v.x, 0.0f, v.z));
}

/// Starts the nodes on an object that has the children given.
ActionFlow& Start(Stage& stage, std::string_view nodes, std::string_view children = "") {
    // The text is pasted in unquoted, so nodes and children must each be the inside of a JSON
    // list: objects or quoted node names parted by commas. Doubled braces are literal ones to fmt;
    // the two single pairs take the arguments.
    ActionFlow& flow = stage.Add<ActionFlow>(
        fmt::format(R"({{"name": "Flow", "ActionFlow": {{"nodes": [{}]}}, "children": [{}]}})", nodes, children));
    flow.StartActions();
    stage.Step(2);
    return flow;
}

/// A player who spawned at a place that is away from the origin and turned to the side.
class PlacementNodes : public testing::Test {
protected:
    PlacementNodes() {
        // The order matters: the point gets its zone, place and turn before the avatar spawns at
        // it, because the spawn place that the tests compare with is taken from there.
        AddHands(stage);
        stage.Step();
        point = SpawnManager::GetSpawnPoint(0);
        point->zoneId = "street";
        point->GetObject().SetPosition({2.0f, 0.0f, 3.0f});
        point->GetObject().SetRotation(Euler(0.0f, 90.0f, 0.0f));
        avatar = &SpawnBareAvatar(stage);
        avatar->SpawnAt(0, false);  // on the point itself
    }

    Stage stage;
    Ref<SpawnPoint> point;
    Ref<AvatarPlayer> avatar;
};

TEST_F(PlacementNodes, AnObjectGoesToThePlayersSpawnPlaceAndAPivotTurnsLevelTowardThePlayer) {
    ASSERT_THAT(avatar->SpawnPosition(), IsNear({2.0f, 0.0f, 3.0f}));
    const Vec3 forward = avatar->SpawnForward();
    // A plain offset is added along the world's axes, giving (2, 1, 3). With transformPoint it is
    // read in the spawn point's own space: a turn that takes forward to +x makes (0, 1, 2) into
    // (2, 1, 0), so the box lands at (4, 1, 3).
    struct Case {
        const char* fields;
        Vec3 position;
    } cases[] = {
        {R"("offset": [0, 1, 0])", avatar->SpawnPosition() + Vec3(0.0f, 1.0f, 0.0f)},
        {R"("offset": [0, 1, 2], "transformPoint": true)", point->GetObject().TransformPoint({0.0f, 1.0f, 2.0f})},
    };
    for (const Case& c : cases) {
        ActionFlow& flow =
            Start(stage, fmt::format(R"({{"MoveToSpawnPosition": {{"actionTarget": "/Box", {}}}}})", c.fields),
                  R"({"name": "Box", "position": [9, 9, 9]})");
        // The box begins at (9, 9, 9), far from both expected places, so a node that did nothing
        // can't pass.
        const Object& box = *flow.GetObject().Find("Box");
        EXPECT_FALSE(flow.IsRunning()) << c.fields;
        EXPECT_THAT(box.Position(), IsNear(c.position)) << c.fields;
        EXPECT_THAT(box.Forward(), IsNear(forward)) << c.fields;
    }

    // The pivot stands at height 2, so a turn straight at the player could tip it. Comparing with
    // the flattened direction, and then checking y alone, shows that it turns about the vertical.
    ActionFlow& flow = Start(stage, R"({"MoveToSpawnPosition": {"actionTarget": "/Box", "orientToPlayer": true,
        "pivot": "/Pivot"}})",
                             R"({"name": "Box"}, {"name": "Pivot", "position": [-4, 2, 7]})");
    const Object& pivot = *flow.GetObject().Find("Pivot");
    EXPECT_THAT(pivot.Forward(), IsNear(Flat(avatar->Position() - pivot.Position())));
    EXPECT_NEAR(pivot.Forward().y, 0.0f, 1e-4f) << "a level turn";
}

TEST_F(PlacementNodes, APanelSnapsToTheAnchorOfThePlayersZoneAndTeam) {
    // Three anchors compete. The first is in another zone and the second is marked for team Red,
    // which leaves the third, the one without a team in the player's own zone "street".
    const char* anchors = R"({"name": "Saloon", "OcclusionZone": {"zoneId": "saloon"}, "children": [
            {"position": [0, 5, 0], "UIScoreboardAnchor": {}}]},
        {"name": "Street", "OcclusionZone": {"zoneId": "street"}, "children": [
            {"position": [7, 2, 3], "UIScoreboardAnchor": {"team": "Red"}},
            {"position": [1, 2, 3], "rotation": [0, 90, 0], "UIScoreboardAnchor": {}}]})";
    stage.Add(fmt::format(R"({{"name": "Anchors", "children": [{}]}})", anchors));
    stage.Step();
    ActionFlow& flow = Start(stage, R"({"SnapToAnchor": {"actionTarget": "/Board", "offset": [0, 0, 1],
        "angleOffset": [10, 0, 0]}})",
                             R"({"name": "Board"})");
    const Object& board = *flow.GetObject().Find("Board");
    const Quat turn = Euler(0.0f, 90.0f, 0.0f);
    EXPECT_FALSE(flow.IsRunning());
    // The offset turns with the anchor: when the quarter turn takes forward to +x, (0, 0, 1)
    // becomes (1, 0, 0) and the board belongs at (2, 2, 3).
    EXPECT_THAT(board.Position(), IsNear(Vec3(1.0f, 2.0f, 3.0f) + turn * Vec3(0.0f, 0.0f, 1.0f)));
    // The angle offset is applied in the anchor's frame, so it stands on the right of the product.
    // Up tips by ten degrees and is then turned to the side, to about (0.17, 0.98, 0); the other
    // order would tip it toward z instead.
    EXPECT_THAT(board.Up(), IsNear((turn * Euler(10.0f, 0.0f, 0.0f)) * kUp));

    // Neither zone in the scene has this name. The avatar isn't spawned again, so the node must
    // read the zone from the point when it runs.
    point->zoneId = "stable";
    ActionFlow& lost = Start(stage, R"("SnapToAnchor")");
    EXPECT_TRUE(lost.IsRunning()) << "no anchor in the player's zone: it fails, and tries again";
}

TEST(PlacementWithoutPlayer, NodesThatNeedThePlayerSkipOrFailAndTryAgain) {
    Stage stage;
    // Without a player the move is skipped as a whole: the flow ends, and the box keeps its place
    // without even the offset being added.
    ActionFlow& moved = Start(stage, R"({"MoveToSpawnPosition": {"actionTarget": "/Box", "offset": [0, 1, 0]}},
        {"AdvanceSpawnPoint": {}}, "DestroyAllItems", {"SetSpawnGroup": {"spawnGroup": "All"}})",
                              R"({"name": "Box", "position": [9, 9, 9]})");
    EXPECT_FALSE(moved.IsRunning()) << "these never fail";
    EXPECT_THAT(moved.GetObject().Find("Box")->Position(), IsNear({9.0f, 9.0f, 9.0f}));

    // A null log means that the case checks just for the flow still running.
    const struct {
        const char* node;
        const char* log;
    } failures[] = {
        {R"("SnapToAnchor")", "no player"},
        {R"({"ActivateItemSpawner": {}})", "[ActivateItemSpawner] Item spawner not defined!"},
        {R"({"GiveItem": {}})", "[GiveItem] Invalid GiveItem prefab"},
        {R"({"GiveMenuItem": {}})", "[GiveMenuItem] Invalid GiveMenuItem prefab"},
        {R"({"FollowPath": {}})", "[FollowPath] Error - invalid set up"},
        {R"({"FollowPathGroup": {"follower": "/Box", "pathName": "north"}})",
         "[FollowPathGroup] Error - invalid set up"},
        {R"({"GiveItem": {"itemPrefab": "/Box"}})", nullptr},
        {R"({"FallingObject": {"objectPrefabs": ["/Box"]}})", nullptr},
        {R"({"LaunchObject": {"launchZone": "/Box"}})", nullptr},
    };
    for (const auto& [node, log] : failures) {
        // The log grows through the whole test, so the lines are counted as a difference. Start
        // steps two frames, which is why at least two new lines are expected.
        const int before = log ? stage.log.Count(log) : 0;
        ActionFlow& flow = Start(stage, node, R"({"name": "Box"})");
        EXPECT_TRUE(flow.IsRunning()) << node;
        if (log) EXPECT_GE(stage.log.Count(log) - before, 2) << node << ": on every frame";
        // A failing flow would otherwise go on trying, and logging, beside the flows of the later
        // cases.
        flow.StopActions();
    }
}

TEST_F(PlacementNodes, AMenuItemGoesIntoTheEmptyHandAndAllItemsGoAtTheEnd) {
    stage.DefineTemplate("Mug", R"({"Grabbable": {}, "NetView": {}})");
    // The pool is set up before any node asks for a mug.
    stage.Add(R"({"ObjectPool": {"objectCaches": [{"template": "@Mug", "cacheSize": 2}]}})");
    Player player;
    player.Grip(Controller::Right);  // as one holds a menu gun
    ActionFlow& flow = Start(stage, R"({"GiveMenuItem": {"itemPrefab": "@Mug"}})");
    EXPECT_FALSE(flow.IsRunning());
    const Ref<Grabbable> mug = HandOf(Controller::Right).CurrentItem();
    ASSERT_TRUE(mug);
    EXPECT_FALSE(HandOf(Controller::Left).CurrentItem());

    // Comparing with the first mug, and not just for a held item, shows that the second call
    // neither swaps nor replaces it.
    Start(stage, R"({"GiveMenuItem": {"itemPrefab": "@Mug"}})");
    EXPECT_EQ(HandOf(Controller::Right).CurrentItem(), mug) << "a full hand keeps what it holds";

    Start(stage, R"("DestroyAllItems")");
    stage.Run(1.0f);
    EXPECT_FALSE(HandOf(Controller::Right).CurrentItem());
}

/// A damageable whose launch flow counts its runs.
std::string Target(const char* name, float z, int health) {
    // The count lives on the target's own blackboard and goes up when something starts its flow
    // "launch_action", so a test can tell which target was launched and how often. A health of 0
    // makes a dead one.
    return fmt::format(R"({{"name": "{}", "position": [0, 0, {}], "NetView": {{}}, "Damageable": {{"health": {}}},
        "ActionFlow": {{"actionName": "launch_action", "nodes": [{{"IncrementInt": {{"variable": "$launched"}}}}]}},
        "Blackboard": {{"variables": {{"int": {{"launched": 0}}}}}}}})",
                       name, z, health);
}

TEST_F(PlacementNodes, OnlyALiveDamageableNearTheZoneIsLaunched) {
    // The distances from the zone decide the case: the dead target is 0.1 away and the live one
    // 0.5. The first is refused for its health and the second for its distance, so the node finds
    // nobody.
    const std::string children = R"({"name": "Zone", "position": [0, 0, 10]}, {"name": "Path", "SplinePath": {}}, )" +
                                 Target("Dead", 10.1f, 0) + ", " + Target("Far", 10.5f, 10);
    const char* launch = R"({"LaunchObject": {"launchZone": "/Zone", "splinePath": "/Path", "moveTime": 2}})";
    ActionFlow& flow = Start(stage, launch, children);
    EXPECT_TRUE(flow.IsRunning());
    EXPECT_GE(stage.log.Count("[LaunchObject] Error - couldn't find nearby damageable to launch"), 2);
    flow.StopActions();

    const auto launched = [&](const char* name) {
        return ActionFlow::Find(flow.GetObject().Find(name), "launch_action")
            ->GetBlackboard()
            ->GetValue<int>("launched");
    };
    // Now 0.2 from the zone, the live target is in reach, though the dead one is still nearer.
    flow.GetObject().Find("Far")->SetPosition({0.0f, 0.0f, 10.2f});
    flow.StartActions();
    // One second is inside the move time of 2 and the next 1.5 seconds carry it past the end, so
    // the flow is seen both during and after the move.
    stage.Run(1.0f);
    EXPECT_EQ(launched("Far"), 1);
    EXPECT_EQ(launched("Dead"), 0) << "the dead one is nearer, but skipped";
    EXPECT_TRUE(flow.IsRunning()) << "for the path's two seconds";
    stage.Run(1.5f);
    EXPECT_FALSE(flow.IsRunning());
}

TEST_F(PlacementNodes, AGroupFollowerIsShownForItsWayAndAPathFollowerIsLeftAlone) {
    const char* children = R"({"name": "Rider", "active": false}, {"name": "Paths", "PathGroup": {}},
        {"name": "Road", "SplinePath": {}})";
    // Built without Start because the flow needs a blackboard beside its nodes: the rider, the
    // group, the path and even the path's name are given as variables.
    ActionFlow& flow = stage.Add<ActionFlow>(fmt::format(
        R"({{"ActionFlow": {{"nodes": [{{"FollowPathGroup": {{"follower": "$rider", "pathGroup": "$paths",
            "pathName": "$road"}}}}, {{"FollowPath": {{"actionTarget": "/Rider", "splinePath": "$spline"}}}}]}},
            "Blackboard": {{"variables": {{"Object": {{"rider": "Rider", "paths": "Paths", "spline": "Road"}},
                                          "text": {{"road": "north"}}}}}}, "children": [{}]}})",
        children));
    const Object& rider = *flow.GetObject().Find("Rider");
    flow.StartActions();
    stage.Step(2);
    EXPECT_TRUE(rider.IsActiveSelf()) << "shown at the start";
    // The times add up: 4.5 seconds is before the rider is hidden, 5.5 is after it, and by 11 the
    // second node has ended too. The rider stays hidden through that second node.
    stage.Run(4.5f);
    EXPECT_TRUE(rider.IsActiveSelf());
    stage.Run(1.0f);
    EXPECT_FALSE(rider.IsActiveSelf()) << "hidden after five seconds";
    stage.Run(5.5f);
    EXPECT_FALSE(flow.IsRunning());
    EXPECT_FALSE(rider.IsActiveSelf()) << "the plain path neither shows nor hides it";
}

TEST_F(PlacementNodes, AGroupFollowerWithANameTheGroupLacksIsShownAndHiddenInPlace) {
    ActionFlow& flow =
        Start(stage, R"({"FollowPathGroup": {"follower": "/Rider", "pathGroup": "/Paths", "moveTime": 1}})",
              R"({"name": "Rider", "active": false}, {"name": "Paths", "PathGroup": {}})");
    const Object& rider = *flow.GetObject().Find("Rider");
    EXPECT_TRUE(rider.IsActiveSelf());
    // A missing group is a setup error that repeats, but a name unknown to the group is logged
    // once and the node then runs its full moveTime, showing and hiding the rider as usual.
    EXPECT_EQ(stage.log.Count("[FollowPathGroup] Error - invalid set up"), 0) << "an empty name is a name";
    EXPECT_EQ(stage.log.Count("[PathGroup] Invalid path name specified: "), 1);
    stage.Run(1.0f);
    EXPECT_FALSE(flow.IsRunning());
    EXPECT_FALSE(rider.IsActiveSelf());
}

TEST_F(PlacementNodes, AFallingCopyStartsAtThePlaceAndGoesWhenTheNodeEnds) {
    stage.DefineTemplate("Crate", R"({"name": "Crate"})");
    // Both bounds of the fall time are 2, which leaves nothing to chance: from height 10 to 0 at
    // an even pace is 5 per second. The node's own time, tweenTime, is 1.
    ActionFlow& flow = Start(stage, R"({"FallingObject": {"objectPrefabs": ["@Crate"], "spawnPoints": ["/Drop"],
        "randomFallTime": [2, 2], "floorPositionY": 0, "tweenTime": 1, "tweenType": "linear"}})",
                             R"({"name": "Drop", "position": [3, 10, 4]})");
    const Ref<Object> crate = Scenes::FindObject("Crate(Clone)");
    ASSERT_TRUE(crate);
    EXPECT_NEAR(crate->Position().x, 3.0f, 1e-4f);
    // About 2.5 has been fallen by now, so the crate is near 7.5. Had the fall taken tweenTime
    // instead, it would already be below 5.
    stage.Run(0.5f);
    EXPECT_LT(crate->Position().y, 10.0f);
    EXPECT_GT(crate->Position().y, 5.0f) << "the fall takes two seconds";
    stage.Run(1.0f);
    EXPECT_FALSE(flow.IsRunning());
    // The Ref turns false once its object is gone, so this needs no second search by name.
    EXPECT_FALSE(crate) << "gone after the node's one second, though its fall was not over";
}

}  // namespace
}  // namespace qh
