/*
 * Checks a boss's ground probes, its navigation agent and its aim poser, in a single local stage.
 * Each test spawns the Brute from JSON with one extra component added, then calls the boss
 * directly and advances the stage by steps or seconds. The checks in a test build on one another:
 * the calls and the time run so far decide what the next one should give, so they cannot be
 * reordered freely.
 */
#include "engine/navigation/nav_agent.h"
#include "engine/physics/character_controller.h"
#include "engine/scene/time.h"
#include "game/bosses/boss_aim_poser.h"
#include "game/bosses/boss_rig.h"
#include "game/core/game_utils.h"
#include "support/stage.h"

namespace qh {
namespace {

class BossFrame : public testing::Test {
protected:
    BossFrame() { RegisterBossRig(); }

    /// The Brute with the extra components written before its state machine.
    Boss& Spawn(std::string_view components) {
        std::string json = BruteJson();
        // The text goes in front of an existing key, so it must be made of whole JSON members and
        // end in a comma. If the key were missing, find would give npos and insert would throw.
        json.insert(json.find(R"("BossStateMachine")"), components);
        return stage.Add<Boss>(json);
    }
    Boss& SpawnOnController() {
        Boss& boss = Spawn(R"("CharacterController": {"radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},)");
        // EXPECT, not ASSERT: a fatal assertion cannot stand in a function that returns a value.
        EXPECT_TRUE(boss.CharacterController);
        return boss;
    }

    Stage stage;
};

TEST_F(BossFrame, TheGroundProbeSeesSolidGroundBelowButNotTriggersOrItself) {
    stage.Add(
        R"({"name": "Floor", "layer": "Ground", "position": [0, -0.5, 0], "BoxCollider": {"size": [20, 1, 20]}})");
    // The floor's top is at y = 0 (-0.5 plus half of 1), and the mist fills 0.01 to 0.05 just
    // above it, so a probe down to the floor has to pass through the trigger.
    stage.Add(
        R"({"name": "Mist", "position": [0, 0.03, 0], "BoxCollider": {"size": [20, 0.04, 20], "isTrigger": true}})");
    Boss& boss = SpawnOnController();

    std::optional<std::vector<RaycastHit>> hits;
    ASSERT_TRUE(boss.CheckBelow(hits, int(GameUtils::GroundCheckLayerMask.bits), 0.1f, 0.3f, 1.01f));
    ASSERT_EQ(hits->size(), 1u) << "the floor alone: not the mist, nor the boss's own capsule";
    EXPECT_EQ(hits->front().collider->GetObject().Name(), "Floor");
    EXPECT_THAT(hits->front().normal, IsNear(kUp));
    std::optional<std::vector<RaycastHit>> none;
    EXPECT_FALSE(boss.CheckBelow(none, int(GameUtils::GroundCheckLayerMask.bits), 0.1f, 0.0f, 1.01f))
        << "a probe of no radius";
    // A failed probe leaves the optional without a value, not with an empty list.
    EXPECT_FALSE(none);

    EXPECT_TRUE(boss.CheckGround(1.5f)) << "a ray from a metre up, over the radius and the extra";
    boss.GetObject().SetPosition(Vec3(0, 2, 0));
    EXPECT_FALSE(boss.CheckGround(1.5f)) << "two metres up it does not reach";
    // The boss is still two metres up, where the 1.5 ray fell short, so this search reaches
    // further down than that. SnapToGround must then put the boss at the same spot.
    EXPECT_THAT(boss.FindSnapToGroundPosition(), IsNear(Vec3(0, 0.025f, 0), 0.01f));
    boss.SnapToGround();
    EXPECT_THAT(boss.Position(), IsNear(Vec3(0, 0.025f, 0), 0.01f));
}

TEST_F(BossFrame, TheNavigationAgentAnswersTooSoonUntilItIsEnabledAndItsDelayHasRun) {
    Boss& boss = Spawn(R"("NavAgent": {},)");
    EXPECT_FALSE(boss.NavAgentEnabled()) << "off from creation";
    EXPECT_FALSE(boss.FindRandomNavPath(1.0f, 2.0f));
    // Forced, this call gets past the delay but not past an agent that is off.
    EXPECT_EQ(boss.SetNavDestination(Vec3(3, 0, 0), -1.0f, true), Boss::ESetNavDestResult::Error_TooSoon);

    boss.EnableNavAgent(true);
    ASSERT_TRUE(boss.NavAgentEnabled());
    const NavAgent& agent = *boss.GetComponent<NavAgent>();
    EXPECT_FALSE(agent.updatePosition);
    EXPECT_FALSE(agent.updateRotation);
    EXPECT_EQ(agent.stoppingDistance, boss.NavPathStopDist);
    EXPECT_EQ(agent.avoidance, AvoidanceQuality::High);
    EXPECT_FALSE(boss.UsingNavAgentMovement()) << "it tracks the boss and never moves it";

    stage.Run(0.1f);  // game time 0 has not passed the first recalculation time
    // No mesh here: a destination is refused, and the next may wait for the delay unless forced.
    EXPECT_EQ(boss.SetNavDestination(Vec3(3, 0, 0), 0.5f), Boss::ESetNavDestResult::Error_PathInvalid);
    // The stopping distance is written even though the destination was refused.
    EXPECT_EQ(agent.stoppingDistance, 0.5f);
    EXPECT_EQ(boss.SetNavDestination(Vec3(3, 0, 0)), Boss::ESetNavDestResult::Error_TooSoon);
    EXPECT_EQ(boss.SetNavDestination(Vec3(3, 0, 0), -1.0f, true), Boss::ESetNavDestResult::Error_PathInvalid);
    // A negative stopping distance stands for the boss's own NavPathStopDist, so the 0.5 of the
    // earlier call does not linger.
    EXPECT_EQ(agent.stoppingDistance, boss.NavPathStopDist);

    boss.EnableNavAgent(false);
    EXPECT_FALSE(boss.NavAgentEnabled());
    EXPECT_EQ(agent.avoidancePriority, 50);
}

TEST_F(BossFrame, TheAimPoserBlendsItsWeightAndMovesTheAimByProfile) {
    Boss& boss = Spawn(R"("BossAimPoser": {"IKBones": ["Pivot/Model/Chest"], "IKAimTime": 0.5, "IKBlendSpeed": 2,
        "Profiles": [
          {"Name": "Snap", "BulletHardPoint": "Pivot/Model/Chest", "AimHeightOffset": 0},
          {"Name": "Ease", "BulletHardPoint": "Pivot/Model/Chest", "AimHeightOffset": 0, "BlendFromPrevTargetPos": true},
          {"Name": "Warn", "BulletHardPoint": "Pivot/Model/Chest", "AimBehavior": "WarningShot", "SpreadRadius": 1}]},)");
    BossAimPoser& poser = *boss.GetAimPoser();
    Object& mark = stage.Add(R"({"name": "Mark", "position": [4, 1, 6]})");
    poser.AimTarget = &mark;
    const Ref<Object> satellite = poser.SatelliteAimTarget();
    ASSERT_TRUE(satellite);
    EXPECT_FALSE(poser.IsEnabled());

    poser.Enable("Snap");
    ASSERT_TRUE(poser.IsEnabled());
    stage.Step();
    EXPECT_THAT(satellite->Position(), IsNear(mark.Position())) << "without a blend it lands in the first frame";
    EXPECT_GT(poser.IKWeight(), 0.0f);
    EXPECT_LT(poser.IKWeight(), 1.0f) << "the solver's weight rises at its own rate";
    // At 2 per second the weight takes 1 / 2 = 0.5 s to rise from 0 to 1, so 0.6 s is enough.
    stage.Run(0.6f);
    EXPECT_EQ(poser.IKWeight(), 1.0f);

    // The aim eases from where it stood over the aim time, and enabling the same profile again restarts nothing.
    mark.SetPosition(Vec3(-4, 1, 6));
    poser.Enable("Ease");
    stage.Run(0.2f);
    const Vec3 halfway = satellite->Position();
    // The mark jumped 8 m, from x = 4 to x = -4, and 0.2 s of the 0.5 s aim time has run, so the
    // aim is still well short.
    EXPECT_GT(Distance(halfway, mark.Position()), 1.0f);
    poser.Enable("Ease");
    // 0.2 + 0.4 = 0.6 s is past the aim time of 0.5 s. Had the second Enable restarted the ease,
    // only 0.4 s would have run and the aim would not have arrived.
    stage.Run(0.4f);
    EXPECT_THAT(satellite->Position(), IsNear(mark.Position()));
    // A name that matches no profile leaves the current one in place.
    poser.Enable("Nothing such");
    EXPECT_EQ(poser.CurrentProfile()->Name, "Ease");

    // A warning shot keeps the weight up but leaves the aim where it was.
    poser.Enable("Warn");
    mark.SetPosition(Vec3(0, 1, 9));
    stage.Run(0.3f);
    EXPECT_THAT(satellite->Position(), IsNear(Vec3(-4, 1, 6)));
    EXPECT_EQ(poser.IKWeight(), 1.0f);

    // Disabled, the weight falls to nothing in 1 / IKBlendSpeed seconds and the aim stays put.
    poser.Disable();
    EXPECT_FALSE(poser.IsEnabled());
    stage.Run(0.55f);
    EXPECT_EQ(poser.IKWeight(), 0.0f);
    EXPECT_THAT(satellite->Position(), IsNear(Vec3(-4, 1, 6)));
    EXPECT_TRUE(satellite->IsWithin(boss.GetObject())) << "back under the boss";
}

}  // namespace
}  // namespace qh
