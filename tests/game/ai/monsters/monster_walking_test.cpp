#include "engine/animation/animator.h"
#include "engine/navigation/nav_agent.h"
#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/loading/templates.h"
#include "game/ai/monsters/monster_rig.h"
#include "game/ai/monsters/monster_traversal.h"
#include "support/stage.h"

namespace qh {
namespace {

using State = MonsterBase::State;
using Traversal = MonsterBase::TraversalAnim;

/// A yard with a two-metre block at its north end and two ways down off it: the west link names a drop that the ghoul
/// has no animation for, the east one names nothing. A post in the south is what the ghouls are sent for.
constexpr std::string_view kYard = R"({"name": "Yard", "NavSurface": {"size": [24, 5, 30]}, "children": [
    {"name": "Ground", "position": [0, -0.5, 0], "layer": "Ground", "BoxCollider": {"size": [20, 1, 26]}},
    {"name": "Block", "position": [0, 1, 9], "layer": "Stone", "BoxCollider": {"size": [20, 2, 6]}},
    {"name": "WestDrop", "position": [-3, 2, 6.45], "OffMeshLink": {"end": [0, -2, -1.9], "bidirectional": false},
     "MonsterTraversal": {"traversalAnim": "LedgeDropSmall"}},
    {"name": "EastDrop", "position": [3, 2, 6.45], "OffMeshLink": {"end": [0, -2, -1.9], "bidirectional": false}},
    {"name": "Post", "position": [0, 0, -8]}]})";

class Walking : public testing::Test {
protected:
    Walking() {
        Types::RegisterAs<KillCountingMode>("KillCountingMode");
        stage.DefineTemplate("Brute", R"({"name": "Brute", "MonsterBase": {"usesNavMesh": false, "monsterStates": [
            {"state": "Dormant"},
            {"state": "MeleeAttack", "animStates": ["Swing"], "coolDownSecs": [5, 5], "nextState": "Idle"},
            {"state": "Idle", "waitForAnimation": false, "nextState": "Idle"}]},
          "children": [{"name": "Model", "Animator": {"controller": {"layers": [{"states": {
            "Stand": {"clip": {"length": 1, "loop": true, "pose": {}}},
            "Swing": {"clip": {"length": 0.3, "pose": {}}, "transitions": {"to": "Stand", "exitTime": 0.95, "fade": 0.05}}}}]}}}]})");
        Network::Client().SetOffline(true);
        Network::Client().JoinOrCreateRoom("yard", {});
        EXPECT_TRUE(stage.RunUntil(Network::InRoom));
        stage.Add(kYard);
        stage.Step(2);
        post = Scenes::FindObject("Yard/Post");
    }

    /// A ghoul that has risen at `at` and is after the post.
    MonsterBase& Ghoul(Vec3 at) {
        MonsterBase& ghoul = stage.Add<MonsterBase>(R"({"template": "Monsters/Ghoul"})");
        ghoul.GetObject().SetPose(at, LookRotation(Vec3(0, 0, -1)));
        ghoul.SetTargetOverride(post);
        ghoul.InitSpawn(MonsterBase::SpawnedFrom::ScenePoolInstance, MonsterBase::SpawnAnim::SpawnDefault, 0.0f, false,
                        false, false);
        EXPECT_TRUE(stage.RunUntil([&] { return ghoul.CurrentStateId() == State::PathTo; }, 4.0f));
        return ghoul;
    }

    Stage stage;
    Ref<Object> post;
};

TEST_F(Walking, AGhoulGoesAsFarAsItsStridesCarryItAndDragsItsAgentAlong) {
    MonsterBase& ghoul = Ghoul(Vec3(0, 0, 4));
    const Ref<NavAgent> agent = ghoul.GetNavAgent();
    EXPECT_EQ(ghoul.Target(), post) << "a forced target";
    const Vec3 from = ghoul.Position();
    float secs = 0.0f;
    for (int frame = 0; frame < 144; ++frame) {
        stage.Step();
        secs += Time::Delta();
        ASSERT_LE(Distance(agent->NextPosition(), ghoul.Position()), 30.0f * Time::Delta() + 0.01f) << frame;
    }
    // The walk carries it 1.25 m in each 1.3 s cycle, at the animator's speed, and nothing else moves it.
    const float stride = 1.25f / 1.3f * ghoul.GetAnimator()->speed;
    const float walked = Distance(from, ghoul.Position());
    EXPECT_GT(walked, 0.5f * stride * secs);
    EXPECT_LE(walked, stride * secs + 0.05f);

    ghoul.SetTargetOverride(Ref<Object>());
    stage.Step();
    EXPECT_FALSE(ghoul.Target()) << "without the override it looks for a player again, and there is none";
}

TEST_F(Walking, AGhoulDropsAsItWasArmedOrStraightOverALinkThatNamesNothing) {
    // Armed with a drop it has, by a volume, it plays that one rather than the link's.
    MonsterBase& west = Ghoul(Vec3(-3, 2, 9));
    west.SetTraversalAnim(Traversal::LedgeDropA, Vec3(0, 0, -1), false);
    bool dropped = false;
    ASSERT_TRUE(stage.RunUntil(
        [&] {
            dropped = dropped || west.GetAnimator()->CurrentState(0).IsName("LedgeDropA");
            return west.Position().z < 5.0f && west.CurrentStateId() == State::PathTo;
        },
        12.0f));
    EXPECT_TRUE(dropped);
    EXPECT_LT(west.Position().y, 0.3f) << "down in the yard";

    // Over the east link, which names no traversal, it goes at once, in no traversal state.
    Scenes::FindObject("Yard/WestDrop")->SetActive(false);
    MonsterBase& east = Ghoul(Vec3(3, 2, 9));
    bool traversed = false;
    ASSERT_TRUE(stage.RunUntil(
        [&] {
            traversed = traversed || east.CurrentStateId() == State::Traversal;
            return east.Position().y < 0.3f;
        },
        12.0f));
    EXPECT_FALSE(traversed);
}

TEST_F(Walking, AnAttackerWhoseTargetStepsAwayStopsCoolingDownAndMovesOn) {
    MonsterBase& zombie = stage.Add<MonsterBase>(R"({"template": "Brute"})");
    zombie.SetTargetOverride(post);
    zombie.GetObject().SetPosition(post->Position() + Vec3(0, 0, 1));
    zombie.SetState(State::MeleeAttack);
    ASSERT_TRUE(stage.RunUntil([&] { return zombie.CurrentStateId() != State::MeleeAttack; }, 0.5f) == false)
        << "it cools down for 5 s while its target stays";
    post->SetPosition(post->Position() + Vec3(0, 0, -5));
    stage.Step();
    EXPECT_EQ(zombie.CurrentStateId(), State::Idle) << "at once, in the same frame";

    // The developer switch kills an attacker wherever its target is.
    zombie.SetState(State::MeleeAttack);
    MonsterBase::cmdAutoKillMonsters.Set(true);
    stage.Step();
    EXPECT_TRUE(zombie.IsDead());
    MonsterBase::cmdAutoKillMonsters.Set(false);
}

}  // namespace
}  // namespace qh
