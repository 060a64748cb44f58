/*
 * Tests chains of bones that swing under gravity, by letting strips fall in a stage and by solving
 * single pieces by hand. It covers setup errors, the scheduler that takes over the stepping, soft
 * limits, colliders, and the resting state in which a still chain holds its pose until something
 * moves. The last test runs each step twice from one saved start, once through a plain reference
 * solve and once through the component, and compares the results bit by bit. That only works while
 * the chain is not resting and both its pose and its solver state are put back in between.
 */
#include "game/motion/flex.h"

#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/ik/rotation_limit.h"
#include "engine/scene/time.h"
#include "game/body/builders/avatar_builder.h"
#include "game/motion/multiflex_scheduler.h"
#include "support/allocations.h"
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
    // The given place is an offset from the strip's usual height of 2 m, so strips set apart with
    // it start alike and can be compared by adding the offset.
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
    // The root's position is kept as the fixed point for all the checks below. The tip starts 0.4
    // m to the side of it, at the same height.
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
    // Two bones of 0.2 m each put the settled tip 0.4 m below the root, and the next check holds
    // the last bone to its length within a millimetre.
    EXPECT_THAT(Tip(flex).Position(), IsNear(root - Vec3(0, 0.4f, 0), 0.02f)) << "and hangs straight at last";
    EXPECT_NEAR(Distance(Tip(flex).Position(), flex.chains[0].transforms[1]->Position()), 0.2f, 1e-3f);
    EXPECT_LT(Length(flex.chains[0].bones[2].velocity), 0.01f);

    Time::SetScale(0.0f);
    const Vec3 still = Tip(flex).Position();
    // A velocity is planted so that any use of it would show. With a frame time of zero the solve
    // may neither move the bone nor work the velocity out anew, which would divide by zero.
    flex.chains[0].bones[2].velocity = {0, 0, 1};
    stage.Step(5);
    EXPECT_THAT(Tip(flex).Position(), IsNear(still)) << "paused time moves nothing";
    EXPECT_EQ(flex.chains[0].bones[2].velocity, Vec3(0, 0, 1));
    Time::SetScale(1.0f);

    flex.ResetFlex();
    EXPECT_THAT(Tip(flex).Position(), IsNear(root + Vec3(0.4f, 0, 0))) << "a reset puts it back at rest";
}

TEST_F(Chains, AChainOfOneBoneOrABadConstraintLeavesItInert) {
    // The cases are a chain too short to swing, a missing bone, a tie from a bone to itself, and a
    // tie to an object outside every chain. Each must log its reason and leave the component
    // unbound.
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
        // Resetting and stepping an unbound chain must do nothing, so the bone is compared exactly
        // with where it stood.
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
    // Once enabled again, this strip could be stepped by its own update as well as by the
    // scheduler. A second step a frame would carry it ahead of the plain strip, which the
    // comparison 3 m along z would show.
    woken.SetEnabled(true);
    stage.Step(20);
    const Vec3 expected = Tip(plain).Position() + Vec3(0, 0, 3);
    EXPECT_THAT(Tip(woken).Position(), IsNear(expected, 1e-4f));
    EXPECT_LT(Tip(plain).Position().y, 1.95f) << "and does step it";

    // After the next step the list holds only the other strip, so the scheduler does not go on
    // stepping a destroyed one.
    Destroy(plain.GetObject());
    stage.Step();
    EXPECT_EQ(scheduler.flexList.size(), 1u);
}

TEST_F(Chains, ASoftLimitSqueezesWhatPassesABoundIntoHalfItsZone) {
    const Flex::FlexLimit::Range range{.min = -1.0f, .max = 1.0f};
    const float soft = 0.25f;
    // The spring works out at 1, so the zone past a bound is 0.5 wide and is squeezed into 0.25.
    // An excess e becomes e - e * e there: 1.25 gives 1 + 0.25 - 0.0625 = 1.1875, 1.5 gives 1.25,
    // and anything farther stays at 1.25.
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
    // A disabled range hands back its input, however far out it is.
    EXPECT_EQ(Flex::FlexLimit::Range{.enabled = false}.Limit(3.0f, spring, 0.5f, 0.25f), 3.0f);
}

TEST_F(Chains, CollidersPushBonesOutAndAPlaneHoldsWhatTouchesIt) {
    Flex& flex = AddStrip();
    // The ball lies in the way of the falling strip, so the bones have to come to rest outside its
    // radius, give or take a millimetre.
    Object& ball = stage.Add(R"({"name": "Ball", "position": [0.2, 1.8, 0]})");
    flex.sphereColliders.push_back({});
    flex.sphereColliders[0].enabled = true;
    flex.sphereColliders[0].transform = ball;
    flex.sphereColliders[0].radius = 0.15f;
    stage.Run(3.0f);
    for (int i = 1; i < 3; ++i) {
        EXPECT_GE(Distance(flex.chains[0].transforms[i]->Position(), ball.Position()), 0.15f - 1e-3f);
    }

    // The plane is tried apart from any step, on two loose bones. OnPreSolve comes before Solve,
    // as collider preparation does in a whole step, and the second bone starts 0.1 m below the
    // floor's height.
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
    // The waker names what will disturb the strip and also selects the branch that does it. The
    // remaining values record where the strip hung, for comparison after it has been woken.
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
        // Strips stand 3 m apart, so each meets only its own ball.
        const Vec3 at(3.0f * float(i), 0, 0);
        c.flex = &AddStrip(at);
        // The ball's centre is about 0.72 m from the root and its radius 0.15 m, which leaves it
        // out of reach of a strip 0.4 m long, so it cannot disturb the settling.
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
        // Compared exactly and not within a tolerance, because a resting chain writes its stored
        // pose back and must not drift by even a rounding error.
        EXPECT_EQ(Tip(*c.flex).Position(), c.hung) << c.waker << ": each frame puts back the pose that it rests in";
        EXPECT_EQ(c.flex->chains[0].transforms[1]->LocalRotation(), c.held) << c.waker;
    }

    for (const Case& c : cases) {
        Flex& flex = *c.flex;
        if (c.waker == "root") flex.GetObject().SetRotation(Euler(0, 0, 90));
        // This puts the ball's centre 0.1 m in height from both hanging bones and 0.04 m aside.
        // Each is then about 0.11 m from it, inside the 0.15 m radius.
        if (c.waker == "ball") c.ball->SetPosition(c.root + Vec3(0.04f, -0.3f, 0));
        if (c.waker == "gravity") flex.gravity = {9.8f, 0, 0};
        // Switched off, this strip is left out of the stage's step below, so that the test can do
        // by hand what a scheduler would: restore the rest pose, let something else turn a bone,
        // then step.
        if (c.waker == "pose") flex.SetEnabled(false);
    }
    stage.Step();
    Flex& posed = *cases[3].flex;
    posed.FixTransforms();
    // The turn has to come after FixTransforms, which would otherwise undo it, and before Step,
    // which has to notice that the bone is not where it was left.
    posed.chains[0].transforms[1]->SetLocalRotation(Euler(0, 0, 40));
    posed.Step();
    for (const Case& c : cases) EXPECT_FALSE(c.flex->IsResting()) << c.waker << " wakes it";
    EXPECT_NE(posed.chains[0].transforms[1]->LocalRotation(), cases[3].held) << "the posed bone is solved on";
    stage.Run(3.0f);
    EXPECT_THAT(Tip(*cases[0].flex).Position(), IsNear(cases[0].root - Vec3(0, 0.4f, 0), 0.05f))
        << "a turned root's chain falls to hang down again";
    EXPECT_GT(Distance(Tip(*cases[1].flex).Position(), cases[1].hung), 0.05f) << "a ball moved into it pushes it aside";
    // With gravity along x the strip ends up stretched sideways, so the tip must get most of its
    // 0.4 m length beyond the root.
    EXPECT_GT(Tip(*cases[2].flex).Position().x, cases[2].root.x + 0.3f) << "a sideways gravity swings it sideways";
}

// A figure's chains come to rest and wake all through a match, and are reset at each death and respawn; none of that
// asks for memory once the chain is bound.
TEST_F(Chains, RestsWakesAndIsResetWithoutAskingForMemory) {
    if (!test::CountsAllocations()) GTEST_SKIP() << "a sanitizer counts the allocations itself";
    Flex& flex = AddStrip();
    Object& ball = stage.Add(R"({"name": "Ball", "position": [0.6, 1.6, 0]})");
    flex.sphereColliders.push_back({});
    flex.sphereColliders[0].enabled = true;
    flex.sphereColliders[0].transform = ball;
    flex.sphereColliders[0].radius = 0.15f;
    std::string message;
    // Binding again after the collider was added, and then taking one step, gets the setup's
    // allocations over before the count is read.
    ASSERT_TRUE(flex.Rebind(message)) << message;
    stage.Step();

    const int64_t before = test::Allocations();
    stage.Run(10.0f);
    EXPECT_TRUE(flex.IsResting());
    // The strip hangs from y = 2, so a ball at 1.7 lies between its two lower bones and overlaps
    // both.
    ball.SetPosition({0.04f, 1.7f, 0});
    stage.Step();
    EXPECT_FALSE(flex.IsResting()) << "the ball wakes it";
    flex.ResetFlex();
    stage.Run(10.0f);
    EXPECT_TRUE(flex.IsResting()) << "and after a reset it rests again";
    // The span covers settling, resting, waking, a reset and a second settling, so an allocation
    // in any of them fails the test.
    EXPECT_EQ(test::Allocations() - before, 0);
}

// A chain's solve as it was made with every world rotation read back through the scene, refreshed after each turn,
// and each turn's angle and axis worked out apart: the same sums in the same order as the step's, for a chain that
// does not rest.
class ReadBackSolve {
public:
    // Colliders are prepared first, then the positions of all chains are read, and only then is
    // any chain solved. A solve turns the bones, so reading later would mistake the solver's own
    // motion for animation.
    static void Step(Flex& flex) {
        for (auto& plane : flex.planeColliders) plane.OnPreSolve(flex);
        for (auto& sphere : flex.sphereColliders) sphere.OnPreSolve(flex);
        for (auto& capsule : flex.capsuleColliders) capsule.OnPreSolve(flex);
        for (auto& cone : flex.coneColliders) cone.OnPreSolve(flex);
        for (Flex::Chain& chain : flex.chains) {
            for (Flex::Bone& bone : chain.bones) {
                const Vec3 position = bone.transform->Position();
                bone.animationDelta = position - bone.readPosition;
                bone.readPosition = position;
            }
        }
        const float dt = Time::Delta();
        for (Flex::Chain& chain : flex.chains) SolveChain(flex, chain, dt);
        for (Flex::Chain& chain : flex.chains) {
            for (Flex::Bone& bone : chain.bones) bone.solved = false;
        }
    }

private:
    // Solves one chain in three passes: it moves the bones freely, then corrects them from the
    // root outwards, then derives their velocities. The root is pinned to its animated position,
    // so the first two passes begin at the second bone.
    static void SolveChain(Flex& flex, Flex::Chain& chain, float dt) {
        std::vector<Flex::Bone>& bones = chain.bones;
        const Vec3 g = flex.GetGravityVector();
        bones[0].solverPosition = bones[0].transform->Position();
        bones[0].solved = true;
        for (size_t i = 1; i < bones.size(); ++i) {
            Flex::Bone& bone = bones[i];
            // The scaled movement is stored back because the velocity below subtracts it again. At
            // 0.3, an animated move of 0.1 m carries the bone 0.03 m, and those 0.03 m do not
            // count as its own speed.
            bone.animationDelta *= flex.inheritVelocity;
            bone.solverPosition += bone.animationDelta;
            bone.solverPosition += g * dt;
            bone.solverPosition += Normalized(bone.readPosition - bone.solverPosition) * dt * flex.followAnimationSpeed;
            bone.solverPosition += bone.velocity * dt;
            // Friction draws the bone back to its contact point by that share, so 0.5 leaves it
            // halfway and 1 holds it there. It is then cleared, and a contact acts once unless a
            // collider sets it again.
            if (bone.friction > 0.0f) {
                bone.solverPosition = Lerp(bone.solverPosition, bone.frictionPosition, bone.friction);
                bone.friction = 0.0f;
            }
        }
        // Goes outwards from the root, since each bone is placed from its parent's corrected
        // position.
        for (size_t i = 1; i < bones.size(); ++i) {
            Flex::Bone& bone = bones[i];
            Flex::Bone& parent = bones[i - 1];
            for (const int index : bone.constraintIndices) {
                const Flex::Constraint& constraint = flex.constraints[index];
                if (!constraint.enabled) continue;
                // A tie is listed at both of its bones, so this picks whichever end is not the
                // current one. It may belong to another chain.
                const Flex::Bone& with = bone.transform == constraint.bone1
                                             ? flex.chains[constraint.chainIndex2].bones[constraint.boneIndex2]
                                             : flex.chains[constraint.chainIndex1].bones[constraint.boneIndex1];
                const Vec3 d = bone.solverPosition - with.solverPosition;
                // Two bones at the same point give no direction to part them in, so the tie is
                // passed over for this step.
                if (d != kZero) bone.solverPosition = with.solverPosition + Normalized(d) * constraint.length;
            }
            Vec3 d = bone.solverPosition - parent.solverPosition;
            // A bone that sits exactly on its parent is sent out along the way the parent already
            // points, which keeps the direction defined.
            if (d == kZero) d = parent.transform->Rotation() * parent.axis * parent.length;
            bone.solverPosition = parent.solverPosition + Normalized(d) * parent.length;
            // Colliders come after the bone's length has been restored, so they have the last word
            // on where it should go, and the parent is then turned towards that place.
            for (const auto& plane : flex.planeColliders) {
                if (plane.enabled && plane.IsValid()) plane.SolvePoint(bones, static_cast<int>(i));
            }
            for (const auto& sphere : flex.sphereColliders) {
                if (sphere.enabled && sphere.IsValid()) bone.solverPosition = sphere.SolvePoint(bone.solverPosition);
            }
            for (const auto& capsule : flex.capsuleColliders) {
                if (capsule.enabled && capsule.IsValid()) bone.solverPosition = capsule.SolvePoint(bone.solverPosition);
            }
            for (const auto& cone : flex.coneColliders) {
                if (cone.enabled && cone.IsValid()) bone.solverPosition = cone.SolvePoint(bone.solverPosition);
            }
            RotateParent(flex, parent, bone);
            // The position is taken again from the parent's actual rotation, because a rotation
            // limit may have refused part of the turn. This also restores the bone's length after
            // the colliders.
            bone.solverPosition = parent.solverPosition + parent.transform->Rotation() * parent.axis * parent.length;
            bone.solved = true;
        }
        for (Flex::Bone& bone : bones) {
            // Velocity is what is left of the real move once the animation's share is taken out,
            // so a bone stopped by a collider loses its speed. The old velocity stands when the
            // frame time is zero.
            if (dt > 0.0f) bone.velocity = (bone.solverPosition - bone.lastSolverPosition - bone.animationDelta) / dt;
            // A damper of 2 takes 2 percent of the speed in a frame of 0.01 s.
            bone.velocity -= bone.velocity * dt * flex.damper;
            bone.lastSolverPosition = bone.solverPosition;
        }
    }

    static Quat FromToApart(Vec3 from, Vec3 to) {
        from = Normalized(from);
        to = Normalized(to);
        if (from == kZero || to == kZero) return kIdentity;
        const Vec3 axis = Normalized(Cross(from, to));
        // Parallel directions have no cross product to turn about, so any perpendicular serves:
        // the angle is zero if they agree, and a half turn if they are opposed.
        return AngleAxis(Angle(from, to), axis == kZero ? Perpendicular(from) : axis);
    }

    static void RotateParent(const Flex& flex, Flex::Bone& parent, const Flex::Bone& bone) {
        Object& transform = *parent.transform;
        const Vec3 pointing = transform.Rotation() * parent.axis;
        Vec3 d = bone.solverPosition - parent.solverPosition;
        if (d == kZero) d = pointing;
        // The correction is a turn in world space, so it multiplies the present rotation from the
        // left.
        const Quat wanted = FromToApart(pointing, d) * transform.Rotation();
        // The limit works on a rotation relative to the object above, so the wanted world rotation
        // is converted first. With nothing above, the two are the same.
        if (flex.useRotationLimits && parent.rotationLimit) {
            const Ref<Object> above = transform.Parent();
            transform.SetLocalRotation(
                parent.rotationLimit->Limit(above ? Inverse(above->Rotation()) * wanted : wanted));
        } else {
            transform.SetRotation(wanted);
        }
    }
};

// Each step of the figures' coats and bandanas, walking and turning through the camp's animation, and of strips that
// a floor holds, a joint's cone bends and a tie binds, is stepped once as the game steps it and once from the same
// start as above, and every bone comes out the same to the bit: its local pose, where it was solved and how fast.
TEST(ChainSolve, ComesOutAsWithEveryRotationReadBackToTheBitOnWalkingFigures) {
    Stage stage;
    std::vector<Flex*> flexes;
    std::vector<Object*> movers;
    for (int i = 0; i < 2; ++i) {
        AvatarBuilder& figure = stage.Add<AvatarBuilder>(
            fmt::format(R"({{"template": "Characters/Figure", "position": [{}, 0, 0]}})", 2 * i));
        figure.GetComponent<Animator>()->SetFloat("Speed", 1.0f);
        movers.push_back(&figure.GetObject());
        // Collects the chains found on each figure. The four from the two figures come before the
        // strips, which are therefore at indices 4 and 5.
        for (const Ref<Flex>& flex : figure.GetComponentsInChildren<Flex>()) flexes.push_back(flex.Get());
    }
    // The extra settings are spliced in right after the chains, so each has to begin with a comma.
    const auto strip = [&](std::string_view extra) {
        Flex& flex = stage.Add<Flex>(fmt::format(R"({{"name": "Strip", "position": [0, 2, -3], "Flex": {{
            "gravity": [0, -9.8, 0], "inheritVelocity": 0.3, "followAnimationSpeed": 0.2, "damper": 2,
            "chains": [{{"transforms": ["Root", "Root/A", "Root/A/B", "Root/A/B/C"]}},
                       {{"transforms": ["Root2", "Root2/A", "Root2/A/B", "Root2/A/B/C"]}}]{}}},
          "children": [{{"name": "Root", "children": [{{"name": "A", "position": [0.2, 0, 0], "RotationLimit": {{"axis": [1, 0, 0], "limit": 30}},
              "children": [{{"name": "B", "position": [0.2, 0, 0], "children": [{{"name": "C", "position": [0.2, 0, 0]}}]}}]}}]}},
            {{"name": "Root2", "position": [0, 0, 0.2], "children": [{{"name": "A", "position": [0.2, 0, 0],
              "children": [{{"name": "B", "position": [0.2, 0, 0], "children": [{{"name": "C", "position": [0.2, 0, 0]}}]}}]}}]}},
            {{"name": "Floor", "position": [0, -0.35, 0]}}]}})",
                                                 extra));
        movers.push_back(&flex.GetObject());
        flexes.push_back(&flex);
    };
    // This strip has friction and a tie between its two chains; the other has a turned plane and a
    // sphere, so the collider kinds are not all tried on one.
    strip(R"(, "planeColliders": [{"enabled": true, "transform": "Floor", "friction": 0.5}],
        "constraints": [{"bone1": "Root/A/B", "bone2": "Root2/A/B"}])");
    strip(R"(, "planeColliders": [{"enabled": true, "transform": "Floor", "useRotation": true}],
        "sphereColliders": [{"enabled": true, "transform": "Root", "center": [0.3, -0.2, 0.1], "radius": 0.12}])");
    ASSERT_EQ(flexes.size(), 6u) << "two coats, two bandanas and two strips";
    for (Flex* flex : flexes) {
        ASSERT_TRUE(flex->initiated);
        flex->SetEnabled(false);  // stepped here, as a scheduler steps it
    }

    using Pose = std::pair<Vec3, Quat>;
    // Walks the chains and bones in the order in which they are stored, and the helper that puts a
    // pose back relies on the same order.
    const auto poses = [](const Flex& flex) {
        std::vector<Pose> out;
        for (const Flex::Chain& chain : flex.chains) {
            for (const Flex::Bone& bone : chain.bones) {
                out.emplace_back(bone.transform->LocalPosition(), bone.transform->LocalRotation());
            }
        }
        return out;
    };
    const auto solved = [](const Flex& flex) {
        std::vector<std::array<Vec3, 3>> out;
        for (const Flex::Chain& chain : flex.chains) {
            for (const Flex::Bone& bone : chain.bones) out.push_back({bone.solverPosition, bone.velocity, bone.axis});
        }
        return out;
    };
    const auto same = [](const auto& a, const auto& b) {
        // Comparing bytes is stricter than comparing values: 0.0 and -0.0 count as different, so
        // even a change in the order of the sums may show.
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
    };
    const auto put = [](Flex& flex, const std::vector<Pose>& pose) {
        size_t next = 0;
        for (const Flex::Chain& chain : flex.chains) {
            for (const Flex::Bone& bone : chain.bones) {
                bone.transform->SetLocalPose(pose[next].first, pose[next].second);
                ++next;
            }
        }
    };

    int turned = 0;
    for (int frame = 0; frame < 600; ++frame) {
        // The bones go back to their rest pose before the figures are moved and animated, so that
        // each frame's solve starts from the animation and not from the last frame's result.
        for (Flex* flex : flexes) flex->FixTransforms();
        for (size_t i = 0; i < movers.size(); ++i) {
            // Each mover is a radian out of phase with the one before. It goes 0.02 m a frame
            // round a circle and turns once in about 126 frames, while pitching up to 10 degrees.
            const float t = 0.05f * float(frame) + float(i);
            Object& mover = *movers[i];
            mover.SetPose(mover.Position() + Vec3(std::sin(t), 0.0f, std::cos(t)) * 0.02f,
                          Euler(10.0f * std::sin(2.0f * t), 57.3f * t, 0.0f));
        }
        stage.Step();
        for (Flex* flex : flexes) {
            const std::vector<Pose> found = poses(*flex);
            // The copy holds velocities, last positions and friction. Without it the second solve
            // would start from what the first had left behind, and the two could not agree.
            const std::vector<Flex::Chain> start = flex->chains;
            ReadBackSolve::Step(*flex);
            const std::vector<Pose> expected = poses(*flex);
            const auto expectedSolved = solved(*flex);
            // Both halves are needed here: the scene's transforms go back through the saved pose,
            // and the solver's state through the saved chains.
            put(*flex, found);
            flex->chains = start;
            flex->Step();
            // A resting chain would only put its held pose back, which is not the calculation that
            // the reference makes.
            ASSERT_FALSE(flex->IsResting());
            ASSERT_TRUE(same(poses(*flex), expected)) << frame << " " << flex->GetObject().Path();
            ASSERT_TRUE(same(solved(*flex), expectedSolved)) << frame << " " << flex->GetObject().Path();
            // Counts the solves that changed a pose, since two solves that both did nothing would
            // also agree.
            if (!same(expected, found)) ++turned;
        }
    }
    EXPECT_EQ(turned, 600 * 6) << "every chain moved in every frame";
    const Flex& held = *flexes[4];
    EXPECT_LT(held.chains[0].transforms[3]->Position().y, held.GetObject().Position().y - 0.2f) << "the strips hang";
}

}  // namespace
}  // namespace qh
