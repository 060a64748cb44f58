/*
 * Puts the trigger volumes and props of a level on a bare stage and moves bodies through them. The
 * fixture builds bodies and volumes from JSON, and MoveTo steps the stage after each move so that
 * the triggers notice. Flows are observed through child objects that Counter makes: a trigger runs
 * the child by name, the child raises its n, and Runs reads it. The prop point and dynamite tests
 * open an offline room first, because their objects carry network views.
 */
#include "engine/graph/blackboard.h"
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/render/components/renderer.h"
#include "engine/scene/object.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/match/minecart.h"
#include "game/match/score/score_counter_manager.h"
#include "game/match/spawning/prop_spawn_point.h"
#include "game/match/triggers/bullet_time_trigger.h"
#include "game/match/triggers/dynamite_trigger.h"
#include "game/match/triggers/generic_trigger.h"
#include "support/stage.h"

namespace qh {
namespace {

/// A child flow that counts its runs.
std::string Counter(std::string_view name) {
    // The text passes through fmt, so each brace meant for the JSON is doubled. The $n refers to
    // the variable on the child's own Blackboard.
    return fmt::format(R"({{"name": "{}", "Blackboard": {{"variables": {{"int": {{"n": 0}}}}}},
        "ActionFlow": {{"nodes": [{{"IncrementInt": {{"variable": "$n"}}}}]}}}})",
                       name);
}

int Runs(Object& holder, std::string_view name) {
    return holder.Find(name)->GetComponent<ActionFlow>()->GetBlackboard()->GetValue<int>("n");
}

/// Volumes a level places, and a body that walks in and out of them.
class ALevelProp : public testing::Test {
protected:
    Object& Body(std::string_view layer) {
        // Starts at x = 50, clear of the volumes. The box stands on the object's position, being
        // 1.8 high with its centre at 0.9.
        return stage.Add(fmt::format(R"({{"name": "Body", "layer": "{}", "position": [50, 0, 0],
            "BoxCollider": {{"size": [0.4, 1.8, 0.4], "center": [0, 0.9, 0]}}}})",
                                     layer));
    }
    void MoveTo(Object& body, Vec3 place) {
        body.SetPosition(place);
        stage.Step(2);
    }
    Object& Volume(std::string_view name, Vec3 place, std::string_view components) {
        // A cube of 2 standing on its place, so it reaches 1 to each side and from 0 to 2 in
        // height.
        return stage.Add(fmt::format(R"({{"name": "{}", "position": [{}, {}, {}],
            "BoxCollider": {{"isTrigger": true, "size": [2, 2, 2], "center": [0, 1, 0]}}, {}}})",
                                     name, place.x, place.y, place.z, components));
    }

    Stage stage;
};

TEST_F(ALevelProp, AGenericTriggerRunsItsFlowsForWhatItWaitsForAndRestsBetween) {
    Object& trigger = Volume("Door", kZero,
                             R"("GenericTrigger": {"nextTriggerDelaySecs": 1, "enterActions": "Enter",
                                "exitActions": "Exit"}, "children": [)" +
                                 Counter("Enter") + ", " + Counter("Exit") + "]");
    // Volume names no layer, so the trigger has put itself on this one.
    EXPECT_EQ(trigger.GetLayer(), Layer::AvatarTrigger);
    Object& player = Body("CharacterController");
    Object& crate = Body("Default");

    MoveTo(crate, kZero);
    EXPECT_EQ(Runs(trigger, "Enter"), 0) << "only the character controller's layer counts";
    MoveTo(player, kZero);
    MoveTo(player, Vec3(50.0f, 0.0f, 0.0f));
    EXPECT_EQ(Runs(trigger, "Enter"), 1);
    EXPECT_EQ(Runs(trigger, "Exit"), 1);
    MoveTo(player, kZero);
    MoveTo(player, Vec3(50.0f, 0.0f, 0.0f));
    EXPECT_EQ(Runs(trigger, "Enter"), 1) << "within its rest";
    EXPECT_EQ(Runs(trigger, "Exit"), 2) << "leaving is not timed";
    // Lets the delay of one second pass, so that the next entry counts again.
    stage.Run(1.0f);
    MoveTo(player, kZero);
    EXPECT_EQ(Runs(trigger, "Enter"), 2);

    Object& once = Volume(
        "Once", Vec3(10.0f, 0.0f, 0.0f),
        R"("GenericTrigger": {"useOnce": true, "enterActions": "Enter"}, "children": [)" + Counter("Enter") + "]");
    MoveTo(player, Vec3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(Runs(once, "Enter"), 1);
    EXPECT_FALSE(once.IsActiveSelf()) << "a trigger used once goes away";
}

TEST_F(ALevelProp, AGenericTriggerWithoutACollider) {
    stage.Add(R"({"name": "Bare", "GenericTrigger": {}})");
    EXPECT_TRUE(stage.log.Contains("[GenericTrigger] GenericTrigger without a collider! Disabling"));
    EXPECT_FALSE(Scenes::FindObject("Bare")->GetComponent<GenericTrigger>()->IsEnabled());
}

TEST_F(ALevelProp, CartsShowAndHideInTheirTriggersAndGroupsInsideTheFlusherAreFlushed) {
    // The wheels have a kinematic body and a collider of their own. Hiding the cart turns off its
    // renderer, its own collider and the sparks but not that collider, which is what lets a hidden
    // cart still set off the trigger that shows it.
    Object& cart = stage.Add(R"({"name": "Cart", "position": [50, 0, 0], "Minecart": {},
        "MeshRenderer": {"mesh": {"box": [1, 1, 2]}}, "BoxCollider": {"size": [1, 1, 2]},
        "children": [{"name": "fx_sparks"},
                     {"name": "Wheels", "RigidBody": {"isKinematic": true}, "BoxCollider": {"size": [1, 0.4, 2]}}]})");
    Renderer& body = *cart.GetComponent<Renderer>();
    Collider& shell = *cart.GetComponent<Collider>();
    EXPECT_FALSE(body.IsEnabled()) << "a cart starts hidden";
    EXPECT_FALSE(shell.IsEnabled());
    EXPECT_FALSE(cart.Find("fx_sparks")->IsActiveSelf());
    EXPECT_TRUE(cart.Find("Wheels")->GetComponent<Collider>()->IsEnabled()) << "its moving part still touches";

    Volume("Show", kZero, R"("MinecartTrigger": {"turnMinecart": "On"})");
    Volume("Hide", Vec3(0.0f, 0.0f, 20.0f), R"("MinecartTrigger": {"turnMinecart": "Off"})");
    MoveTo(cart, kZero);
    EXPECT_TRUE(body.IsEnabled());
    EXPECT_TRUE(shell.IsEnabled());
    EXPECT_TRUE(cart.Find("fx_sparks")->IsActiveSelf());
    MoveTo(cart, Vec3(0.0f, 0.0f, 20.0f));
    EXPECT_FALSE(body.IsEnabled());

    Object& near = stage.Add(R"({"name": "Near", "position": [0, 0, 40], "MinecartGroup": {"flushActions": "Flush"},
        "children": [)" + Counter("Flush") +
                             "]}");
    // At x = 30 this group lies outside the flusher's box, which spans -1 to 1.
    Object& far = stage.Add(R"({"name": "Far", "position": [30, 0, 40], "MinecartGroup": {"flushActions": "Flush"},
        "children": [)" + Counter("Flush") +
                            "]}");
    // A group destroyed before the flusher exists must not disturb the flush. The step completes
    // the destruction first.
    Destroy(&stage.Add(R"({"name": "Gone", "position": [0, 0, 40], "MinecartGroup": {}})"));
    stage.Step();
    Object& flusher = Volume("Flusher", Vec3(0.0f, 0.0f, 40.0f), R"("MinecartFlusher": {})");
    Collider& sluice = *flusher.GetComponent<Collider>();
    EXPECT_FALSE(sluice.IsEnabled()) << "the level opens it";
    // The flusher has turned its own collider off, so without this line the rider would pass
    // unnoticed.
    sluice.SetEnabled(true);
    Object& rider = Body("Default");
    MoveTo(rider, Vec3(0.0f, 0.0f, 40.0f));
    EXPECT_EQ(Runs(near, "Flush"), 1);
    EXPECT_EQ(Runs(far, "Flush"), 0) << "outside the flusher";
}

TEST_F(ALevelProp, ACartWithoutItsSparks) {
    // This cart has no fx_sparks child, which is reported even though the cart does not start
    // hidden.
    stage.Add(R"({"name": "Cart", "Minecart": {"startHidden": false}})");
    EXPECT_TRUE(stage.log.Contains("[MineCart] ERROR - couldn't find fx child object"));
}

TEST_F(ALevelProp, APropPointKeepsItsPropAliveOnTheMaster) {
    stage.DefineTemplate("Weapons/Crate", R"({"NetView": {}, "BoxCollider": {"size": [1, 1, 1]}})");
    Network::Client().SetOffline(true);
    Network::Client().CreateRoom("props");
    const PropSpawnPoint& point = stage.Add<PropSpawnPoint>(
        R"({"name": "Point", "position": [3, 0, 4], "PropSpawnPoint": {"prop": "@Weapons/Crate"}})");
    stage.Step(2);
    // The authored address has an @ in front, which is gone here.
    EXPECT_EQ(point.Address(), "Weapons/Crate");
    const Ref<Object> first = point.Instance();
    ASSERT_TRUE(first);
    EXPECT_THAT(first->Position(), IsNear(Vec3(3.0f, 0.0f, 4.0f)));
    stage.Step(3);
    EXPECT_EQ(point.Instance(), first) << "one at a time";
    Destroy(first);
    stage.Step(2);
    ASSERT_TRUE(point.Instance());
    EXPECT_NE(point.Instance(), first) << "a destroyed prop comes back";
}

TEST_F(ALevelProp, ADynamiteTargetTakesAStickAtMostOnceInTwoAndAHalfSecondsAndScoresIt) {
    Network::Client().SetOffline(true);
    Network::Client().CreateRoom("barrels");
    stage.Add(R"({"name": "GameManager", "NetView": {}, "GameManager": {"inactivitySeconds": -1}})");
    stage.Add(R"({"name": "Score", "ScoreCounterManager": {}})");
    // fmt writes the bool as true or false, which is what the JSON needs.
    const auto barrel = [&](std::string_view name, Vec3 place, bool once) -> Object& {
        return Volume(name, place,
                      fmt::format(R"("DynamiteTrigger": {{"points": 10, "onlyScoreOnce": {}, "triggerActions": "Hit"}},
                                     "children": [{}])",
                                  once, Counter("Hit")));
    };
    const auto stick = [&](std::string_view name) -> Object& {
        return stage.Add(fmt::format(R"({{"name": "{}", "position": [50, 0, 0], "NetView": {{}},
            "RigidBody": {{"isKinematic": true}}, "BoxCollider": {{"size": [0.1, 0.2, 0.1]}}, "Dynamite": {{}}}})",
                                     name));
    };
    Object& first = stick("First");
    Object& second = stick("Second");
    Object& rock = Body("Default");

    Object& plain = barrel("Barrel", kZero, false);
    // Unlike the generic trigger, this one stays on the Default layer.
    EXPECT_EQ(plain.GetLayer(), Layer::Default);
    MoveTo(rock, Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(Runs(plain, "Hit"), 0) << "only dynamite";
    MoveTo(first, Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(Runs(plain, "Hit"), 1);
    EXPECT_EQ(ScoreCounterManager::CurrentScore(), 10);
    EXPECT_TRUE(stage.log.Contains("[Breakable] No impact FX options for Barrel"));
    // The second stick arrives within the 2.5 seconds after the first, so it neither runs the flow
    // nor scores.
    MoveTo(second, Vec3(0.2f, 1.0f, 0.0f));
    EXPECT_EQ(Runs(plain, "Hit"), 1) << "a second stick close behind";
    EXPECT_EQ(ScoreCounterManager::CurrentScore(), 10);
    // A stick counts as it enters, so it is taken out, the 2.5 seconds pass, and it is put back at
    // a height of 1, in the middle of the volume.
    const auto again = [&](Object& target) {
        MoveTo(first, Vec3(50.0f, 0.0f, 0.0f));
        stage.Run(2.5f);
        MoveTo(first, target.Position() + Vec3(0.0f, 1.0f, 0.0f));
    };
    // The second stick has lain in the volume the whole time, yet the count rises by just one.
    again(plain);
    EXPECT_EQ(Runs(plain, "Hit"), 2);
    EXPECT_EQ(ScoreCounterManager::CurrentScore(), 20);

    // One that scores once goes on taking sticks, for nothing.
    MoveTo(second, Vec3(50.0f, 0.0f, 0.0f));
    MoveTo(first, Vec3(50.0f, 0.0f, 0.0f));
    // Two paid hits would bring the score to 40. It stops at 20 + 10 = 30, because the second hit
    // runs the flow but earns nothing.
    Object& once = barrel("Once", Vec3(10.0f, 0.0f, 0.0f), true);
    again(once);
    again(once);
    EXPECT_EQ(Runs(once, "Hit"), 2) << "it still reacts";
    EXPECT_EQ(ScoreCounterManager::CurrentScore(), 30);
}

TEST_F(ALevelProp, ABulletTimeVolumeIsListedWhileItLivesAndNeverSlowsAShot) {
    Object& volume = Volume("Slow", kZero, R"("BulletTimeTrigger": {})");
    // The list is static, so an entry left behind by a destroyed volume would outlive its stage
    // and reach the next test.
    ASSERT_EQ(BulletTimeTrigger::triggers.Count(), 1);
    EXPECT_EQ(BulletTimeTrigger::triggers[0]->triggerCollider, volume.GetComponent<Collider>());
    // Starts away from zero so that the reset can be seen. The segment runs straight through the
    // middle of the volume, and still no impact is reported.
    Vec3 hit{1.0f};
    EXPECT_FALSE(BulletTimeTrigger::TestForImpact(nullptr, Vec3(0.0f, 1.0f, -5.0f), Vec3(0.0f, 1.0f, 5.0f), hit));
    EXPECT_EQ(hit, kZero);
    Destroy(&volume);
    stage.Step();
    EXPECT_EQ(BulletTimeTrigger::triggers.Count(), 0);
}

}  // namespace
}  // namespace qh
