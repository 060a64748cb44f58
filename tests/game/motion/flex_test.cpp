#include "game/motion/flex.h"
#include "engine/scene/time.h"
#include "game/motion/multiflex_scheduler.h"
#include "support/stage.h"

namespace qh {
namespace {

/// A strip of three bones that juts out sideways from its root, 0.2 m a bone.
constexpr std::string_view kStrip = R"({"name": "Strip", "position": [0, 2, 0], "Flex": {
    "gravity": [0, -9.8, 0], "inheritVelocity": 0, "followAnimationSpeed": 0, "damper": 2,
    "chains": [{"transforms": ["Root", "Root/A", "Root/A/B"]}]},
  "children": [{"name": "Root", "children": [{"name": "A", "position": [0.2, 0, 0],
    "children": [{"name": "B", "position": [0.2, 0, 0]}]}]}]})";

class Chains : public testing::Test {
protected:
    Flex& AddStrip(Vec3 at = kZero) {
        Flex& flex = stage.Add<Flex>(kStrip);
        flex.GetObject().SetPosition(at + Vec3(0, 2, 0));
        return flex;
    }
    static Object& Tip(Flex& flex) { return *flex.chains[0].transforms[2]; }

    Stage stage;
};

TEST_F(Chains, AStripFallsSwingsAndSettlesBelowItsRoot) {
    Flex& flex = AddStrip();
    ASSERT_TRUE(flex.initiated);
    const Vec3 root = flex.chains[0].transforms[0]->Position();
    stage.Step(10);
    EXPECT_LT(Tip(flex).Position().y, root.y - 0.05f) << "it falls";

    float lowest = kInfinity;
    float swungBack = -kInfinity;
    for (int frame = 0; frame < 72; ++frame) {
        stage.Step();
        lowest = std::min(lowest, Tip(flex).Position().x);
        if (lowest < 0.05f) swungBack = std::max(swungBack, Tip(flex).Position().x);
    }
    EXPECT_LT(lowest, 0.0f) << "it swings past the bottom";
    stage.Run(8.0f);
    EXPECT_THAT(Tip(flex).Position(), IsNear(root - Vec3(0, 0.4f, 0), 0.02f)) << "and hangs straight at last";
    EXPECT_NEAR(Distance(Tip(flex).Position(), flex.chains[0].transforms[1]->Position()), 0.2f, 1e-3f);
    EXPECT_LT(Length(flex.chains[0].bones[2].velocity), 0.01f);

    Time::SetScale(0.0f);
    const Vec3 still = Tip(flex).Position();
    flex.chains[0].bones[2].velocity = {0, 0, 1};
    stage.Step(5);
    EXPECT_THAT(Tip(flex).Position(), IsNear(still)) << "paused time moves nothing";
    EXPECT_EQ(flex.chains[0].bones[2].velocity, Vec3(0, 0, 1));
    Time::SetScale(1.0f);

    flex.ResetFlex();
    EXPECT_THAT(Tip(flex).Position(), IsNear(root + Vec3(0.4f, 0, 0))) << "a reset puts it back at rest";
}

TEST_F(Chains, AChainOfOneBoneOrABadConstraintLeavesItInert) {
    for (const auto& [chain, constraint, message] :
         {std::tuple{R"(["Root"])", "[]", "need at least 2 Transforms"},
          {R"(["Root", "Root/A", null])", "[]", "One of the Transforms in a Flex chain is missing."},
          {R"(["Root", "Root/A"])", R"([{"bone1": "Root/A", "bone2": "Root/A"}])", "bone1 = bone2"},
          {R"(["Root", "Root/A"])", R"([{"bone1": "Root/A", "bone2": "."}])", "not included in any"}}) {
        Flex& flex = stage.Add<Flex>(fmt::format(R"({{"Flex": {{"chains": [{{"transforms": {}}}], "constraints": {}}},
            "children": [{{"name": "Root", "children": [{{"name": "A", "position": [0.2, 0, 0]}}]}}]}})",
                                                 chain, constraint));
        EXPECT_FALSE(flex.initiated);
        EXPECT_TRUE(stage.log.Contains(message)) << message;
        const Vec3 a = flex.GetObject().Find("Root/A")->Position();
        flex.ResetFlex();
        stage.Step(5);
        EXPECT_EQ(flex.GetObject().Find("Root/A")->Position(), a);
    }
}

TEST_F(Chains, TheSchedulerStepsEachChainOnceAFrameEvenAfterItIsSwitchedOnAgain) {
    const MultiflexScheduler& scheduler = stage.Add<MultiflexScheduler>(R"({"MultiflexScheduler": {}})");
    Flex& plain = AddStrip();
    Flex& woken = AddStrip({0, 0, 3});
    EXPECT_EQ(plain.scheduler, &scheduler);
    EXPECT_FALSE(plain.IsEnabled()) << "the scheduler takes it over";
    woken.SetEnabled(true);
    stage.Step(20);
    const Vec3 expected = Tip(plain).Position() + Vec3(0, 0, 3);
    EXPECT_THAT(Tip(woken).Position(), IsNear(expected, 1e-4f));
    EXPECT_LT(Tip(plain).Position().y, 1.95f) << "and does step it";

    Destroy(plain.GetObject());
    stage.Step();
    EXPECT_EQ(scheduler.flexList.size(), 1u);
}

TEST_F(Chains, ASoftLimitSqueezesWhatPassesABoundIntoHalfItsZone) {
    const Flex::FlexLimit::Range range{.min = -1.0f, .max = 1.0f};
    const float soft = 0.25f;
    const float spring = 0.25f / soft;
    for (const auto& [x, expected] : {std::pair{0.5f, 0.5f},
                                      {1.0f, 1.0f},
                                      {-1.0f, -1.0f},
                                      {1.25f, 1.25f - 0.0625f},
                                      {1.5f, 1.25f},
                                      {3.0f, 1.25f},
                                      {-3.0f, -1.25f}}) {
        EXPECT_FLOAT_EQ(range.Limit(x, spring, 0.5f / spring, 0.25f / spring), expected) << x;
    }
    EXPECT_EQ(range.Limit(3.0f, 0.0f, 0.0f, 0.0f), 1.0f) << "with no soft zone it is a hard clamp";
    EXPECT_EQ(Flex::FlexLimit::Range{.enabled = false}.Limit(3.0f, spring, 0.5f, 0.25f), 3.0f);
}

TEST_F(Chains, CollidersPushBonesOutAndAPlaneHoldsWhatTouchesIt) {
    Flex& flex = AddStrip();
    Object& ball = stage.Add(R"({"name": "Ball", "position": [0.2, 1.8, 0]})");
    flex.sphereColliders.push_back({});
    flex.sphereColliders[0].enabled = true;
    flex.sphereColliders[0].transform = ball;
    flex.sphereColliders[0].radius = 0.15f;
    stage.Run(3.0f);
    for (int i = 1; i < 3; ++i) {
        EXPECT_GE(Distance(flex.chains[0].transforms[i]->Position(), ball.Position()), 0.15f - 1e-3f);
    }

    Flex::FlexColliderPlane floor;
    floor.enabled = true;
    floor.transform = stage.Add(R"({"name": "Floor", "position": [0, 1.9, 0]})");
    floor.OnPreSolve(flex);
    std::vector<Flex::Bone> bones(2);
    bones[0].solverPosition = {0, 2.1f, 0};
    bones[0].length = 0.3f;
    bones[1].solverPosition = {0.2f, 1.8f, 0};
    floor.Solve(bones, 1);
    EXPECT_THAT(bones[1].solverPosition, IsNear({0.2f, 1.9f, 0}));
    EXPECT_EQ(bones[1].friction, 1.0f);
    EXPECT_NEAR(Distance(bones[0].solverPosition, bones[1].solverPosition), 0.3f, 1e-4f);
}

// A chain that hangs still under a still figure (a dead one's coat tails once its body sleeps) rests: each frame then
// holds the pose that it came to, and anything that it hangs from or touches that moves wakes it, as does a bone that
// something else poses after the chain is put back in its rest pose (the last strip, stepped by hand as a scheduler
// steps it).
TEST_F(Chains, AStillChainRestsHoldingItsPoseUntilWhatItHangsFromOrTouchesMoves) {
    struct Case {
        std::string_view waker;
        Flex* flex = nullptr;
        Object* ball = nullptr;
        Vec3 root;
        Vec3 hung;
        Quat held;
    };
    std::array<Case, 4> cases{Case{"root"}, Case{"ball"}, Case{"gravity"}, Case{"pose"}};
    for (size_t i = 0; i < cases.size(); ++i) {
        Case& c = cases[i];
        const Vec3 at(3.0f * float(i), 0, 0);
        c.flex = &AddStrip(at);
        c.ball = &stage.Add(fmt::format(R"({{"name": "Ball{}", "position": [{}, 1.6, 0]}})", i, at.x + 0.6f));
        c.flex->sphereColliders.push_back({});
        c.flex->sphereColliders[0].enabled = true;
        c.flex->sphereColliders[0].transform = *c.ball;
        c.flex->sphereColliders[0].radius = 0.15f;
        c.root = c.flex->chains[0].transforms[0]->Position();
    }
    stage.Step(20);
    for (const Case& c : cases) EXPECT_FALSE(c.flex->IsResting()) << c.waker << ": a swinging chain does not rest";
    stage.Run(10.0f);
    for (Case& c : cases) {
        ASSERT_TRUE(c.flex->IsResting()) << c.waker;
        c.hung = Tip(*c.flex).Position();
        c.held = c.flex->chains[0].transforms[1]->LocalRotation();
        EXPECT_THAT(c.hung, IsNear(c.root - Vec3(0, 0.4f, 0), 0.02f)) << c.waker << ": it rests where it hangs";
    }
    stage.Step(30);
    for (const Case& c : cases) {
        EXPECT_TRUE(c.flex->IsResting()) << c.waker;
        EXPECT_EQ(Tip(*c.flex).Position(), c.hung) << c.waker << ": each frame puts back the pose that it rests in";
        EXPECT_EQ(c.flex->chains[0].transforms[1]->LocalRotation(), c.held) << c.waker;
    }

    for (const Case& c : cases) {
        Flex& flex = *c.flex;
        if (c.waker == "root") flex.GetObject().SetRotation(Euler(0, 0, 90));
        if (c.waker == "ball") c.ball->SetPosition(c.root + Vec3(0.04f, -0.3f, 0));
        if (c.waker == "gravity") flex.gravity = {9.8f, 0, 0};
        if (c.waker == "pose") flex.SetEnabled(false);
    }
    stage.Step();
    Flex& posed = *cases[3].flex;
    posed.FixTransforms();
    posed.chains[0].transforms[1]->SetLocalRotation(Euler(0, 0, 40));
    posed.Step();
    for (const Case& c : cases) EXPECT_FALSE(c.flex->IsResting()) << c.waker << " wakes it";
    EXPECT_NE(posed.chains[0].transforms[1]->LocalRotation(), cases[3].held) << "the posed bone is solved on";
    stage.Run(3.0f);
    EXPECT_THAT(Tip(*cases[0].flex).Position(), IsNear(cases[0].root - Vec3(0, 0.4f, 0), 0.05f))
        << "a turned root's chain falls to hang down again";
    EXPECT_GT(Distance(Tip(*cases[1].flex).Position(), cases[1].hung), 0.05f) << "a ball moved into it pushes it aside";
    EXPECT_GT(Tip(*cases[2].flex).Position().x, cases[2].root.x + 0.3f) << "a sideways gravity swings it sideways";
}

}  // namespace
}  // namespace qh
