/*
 * Checks bodies that are posed, hit, dropped and driven by muscles. The first fixture holds a
 * figure posed by the full-body solver; tests derived from it switch the solver off, make its
 * rigid bodies dynamic and watch them fall until they rest. The muscle fixture has two skeletons
 * instead, an animated one and a physical one whose muscles chase it, with a behaviour that moves
 * between pinned, unpinned and getting up. Both stand on the same floor, and time passes only when
 * the stage is stepped or run.
 */
#include <array>
#include <cstdint>
#include <cstring>

#include "engine/animation/ik/hit_reaction_ik.h"
#include "engine/animation/ragdoll/ragdoll_behaviour.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "support/stage.h"

namespace qh {
namespace {

// The box is 1 m high and centred at -0.5, so its top is y = 0 and a body's y reads as its height
// above the ground.
constexpr const char* kFloor = R"({"position": [0, -0.5, 0], "layer": "Ground", "BoxCollider": {"size": [60, 1, 60]}})";

/// A living figure with its gun up, posed by the full-body solver.
class RagdollTest : public testing::Test {
protected:
    // The targets are set before the three steps, so a test starts from a solved pose and not from
    // the template's own.
    RagdollTest() {
        stage.Add(kFloor);
        ik.spine.headTarget = Target({0, 1.5f, 0.05f}, Euler(10, 20, 0));
        ik.leftArm.target = Target({-0.25f, 0.95f, 0.1f}, Euler(0, 0, 90));
        ik.rightArm.target = Target({0.15f, 1.4f, 0.4f}, LookRotation(kUp, kRight));
        stage.Step(3);
    }
    Object& Target(Vec3 position, Quat rotation) {
        Object& target = Object::Create("Target");
        target.SetPose(position, rotation);
        return target;
    }
    // The name must be one of the template's, as the result is dereferenced at once.
    Object& Bone(std::string_view name) { return *ik.GetObject().FindDescendant(name); }

    Stage stage;
    FullBodyIK& ik = stage.Add<FullBodyIK>(R"({"template": "Humanoid/Ragdoll", "FullBodyIK": {}})");
};

TEST_F(RagdollTest, HitCollidersFollowThePose) {
    // The rays start at z = 5 and run backwards into the figure's front. The third passes through
    // the right hand's target, so it finds the hand only if the collider went there with the
    // solved bone.
    for (const auto& [from, name] :
         {std::pair{Vec3(0, 1.6f, 5), "Head"}, {{-0.05f, 1.25f, 5}, "Spine"}, {{0.15f, 1.4f, 5}, "RightHand"}}) {
        const auto hit = Physics::Raycast(Ray(from, kBack), 10.0f);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider->Name(), name);
    }
    EXPECT_EQ(Bone("Head").Tag(), "Head");
}

TEST_F(RagdollTest, FlinchesFromAHitAndRecovers) {
    const auto poses = [&] {
        // Three floats of position and four of rotation make the seven words kept for a bone. The
        // walk is depth first, so two snapshots line up bone by bone.
        std::vector<std::array<uint32_t, 7>> all;
        // A lambda cannot name itself, so it is handed itself as self in order to recurse.
        const auto add = [&](const auto& self, const Object& bone) -> void {
            std::array<uint32_t, 7> pose;
            const Vec3 position = bone.LocalPosition();
            const Quat rotation = bone.LocalRotation();
            std::memcpy(pose.data(), &position, sizeof position);
            std::memcpy(pose.data() + 3, &rotation, sizeof rotation);
            all.push_back(pose);
            for (const Object& child : bone.Children()) self(self, child);
        };
        add(add, ik.GetObject());
        return all;
    };
    const auto before = poses();
    const Vec3 head = Bone("Head").Position();
    const Vec3 chest = Bone("Chest").Position();
    ik.GetComponent<HitReactionIK>()->Hit(Bone("Spine").GetComponent<Collider>(), kBack, chest + kUp * 0.1f);
    stage.Run(0.1f);
    EXPECT_LT(Bone("Head").Position().z, head.z - 0.05f);
    stage.Run(0.5f);
    EXPECT_THAT(Bone("Head").Position(), IsNear(head));
    EXPECT_THAT(Bone("Chest").Position(), IsNear(chest));
    // The checks above allow a small distance; after one more step the comparison with the
    // snapshot from before the hit allows none.
    stage.Step();
    EXPECT_EQ(poses(), before) << "a hit worn off leaves nothing behind, to the bit";
}

class FallingRagdollTest : public RagdollTest, public testing::WithParamInterface<int> {};

TEST_P(FallingRagdollTest, ComesToRestInOnePiece) {
    const Vec3 push = Euler(0, float(GetParam()), 0) * kForward;
    const auto bodies = ik.GetComponentsInChildren<RigidBody>();
    ASSERT_EQ(bodies.size(), 15u);
    // The solver has to stop before the bodies turn dynamic, or it would go on posing the bones
    // that physics now moves.
    ik.SetEnabled(false);
    for (const Ref<SixAxisJoint> joint : ik.GetComponentsInChildren<SixAxisJoint>()) {
        if (GetParam() >= 180) joint->slerpDrive = {3.0f, 0.3f, 10.0f};  // some fall limp, and some a little stiff
    }
    for (const Ref<RigidBody> body : bodies) {
        body->SetKinematic(false);
        // A speed proportional to height tips the figure about its feet at 1 rad/s instead of
        // sliding it along: a part 1.5 m up gets 1.5 m/s, one at 0.1 m gets 0.1 m/s.
        body->SetVelocity(push * body->Position().y);
    }
    const auto fastest = [&] {
        float speed = 0.0f;
        for (const Ref<RigidBody> body : bodies) speed = std::max(speed, Length(body->Velocity()));
        return speed;
    };
    for (int frame = 0; frame < 72 * 5; ++frame) {
        stage.Step();
        ASSERT_LT(fastest(), 9.0f) << frame;
        // The local position's length is the hand's distance from its parent bone, so a joint
        // pulled apart shows here. It may lie between 0.20 and 0.32.
        ASSERT_NEAR(Length(Bone("RightHand").LocalPosition()), 0.26f, 0.06f) << frame;
        // A knee folded by an angle about its right axis turns up into a vector whose z is the
        // sine of that angle. Proper folding makes it positive, and -0.4 allows about 24 degrees
        // the wrong way.
        ASSERT_GT((Bone("LeftLowerLeg").LocalRotation() * kUp).z, -0.4f) << "the knee gave the wrong way";
    }
    EXPECT_LT(fastest(), 0.05f);
    for (const Ref<RigidBody> body : bodies) {
        // Above 0 nothing has sunk through the floor, and below 0.6 nothing is left standing.
        EXPECT_THAT(body->Position().y, testing::AllOf(testing::Gt(0.0f), testing::Lt(0.6f))) << body->Name();
        EXPECT_LT(Length(body->Position()), 3.0f) << body->Name();
    }
}
// Of these, 180 and 230 get the joint drives, while 0 and 90 fall limp.
INSTANTIATE_TEST_SUITE_P(PushedTowards, FallingRagdollTest, testing::Values(0, 90, 180, 230));

/// A figure that dies as the game's dead do: its joints keep the weak drives of a dead body, and it is knocked over.
class DeadRagdollTest : public RagdollTest, public testing::WithParamInterface<int> {};

TEST_P(DeadRagdollTest, TumblesAndThenLiesStillAndAsleep) {
    const Vec3 push = Euler(0, float(GetParam()), 0) * kForward;
    const auto bodies = ik.GetComponentsInChildren<RigidBody>();
    ik.SetEnabled(false);
    const auto joints = ik.GetComponentsInChildren<SixAxisJoint>();
    // The first joint in the list is passed over and keeps the drive it has from the template.
    for (size_t i = 1; i < joints.size(); ++i) joints[i]->slerpDrive = {3.0f, 0.3f, 10.0f};
    for (const Ref<RigidBody> body : bodies) {
        body->SetKinematic(false);
        body->SetVelocity(push * body->Position().y * 1.5f);
    }
    const auto asleep = [&] { return std::ranges::all_of(bodies, &RigidBody::IsSleeping); };
    float fastest = 0.0f;
    int frames = 0;
    // The loop ends as soon as all bodies sleep, so frames is the time that took. If one stays
    // awake the count reaches 360 and fails the upper bound of 162 below.
    for (; frames < 72 * 5 && !asleep(); ++frames) {
        stage.Step();
        for (const Ref<RigidBody> body : bodies) fastest = std::max(fastest, Length(body->Velocity()));
        ASSERT_GT((Bone("LeftLowerLeg").LocalRotation() * kUp).z, -0.4f) << "the knee gave the wrong way";
    }
    EXPECT_GT(fastest, 3.0f) << "it falls as fast as before";
    EXPECT_GT(frames, 72) << "it tumbles for a second before it rests";
    EXPECT_LT(frames, int(72 * 2.25f)) << "every body asleep";

    std::vector<Vec3> resting;
    for (const Ref<RigidBody> body : bodies) resting.push_back(body->Position());
    stage.Run(1.0f);
    for (size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_THAT(bodies[i]->Position().y, testing::AllOf(testing::Gt(0.0f), testing::Lt(0.6f))) << "on the ground";
        // A sleeping body must not creep, so a second later it has to be where it was.
        EXPECT_EQ(bodies[i]->Position(), resting[i]) << bodies[i]->Name();
    }
}
// The end is excluded, which gives twelve directions from 0 to 330.
INSTANTIATE_TEST_SUITE_P(PushedTowards, DeadRagdollTest, testing::Range(0, 360, 30));

// A muscle ragdoll beside the animated skeleton it follows. Tests pose the skeleton through a
// muscle's target or the animated root, and then measure how far the physical parts lag behind.
class MuscleTest : public testing::Test {
protected:
    MuscleTest() {
        stage.Add(kFloor);
        stage.Step(5);
    }
    Muscle& MuscleOf(std::string_view name) {
        return *ragdoll.GetObject().FindDescendant(name)->GetComponent<Muscle>();
    }
    // Takes the largest gap between a muscle and its target. Muscles that have left the ragdoll's
    // list do not count, and an empty list gives 0.
    float Stray() {
        float furthest = 0.0f;
        for (const Ref<Muscle> muscle : ragdoll.Muscles()) {
            furthest = std::max(furthest, Distance(muscle->Position(), muscle->target->Position()));
        }
        return furthest;
    }

    Stage stage;
    RagdollController& ragdoll = stage.Add<RagdollController>(R"({"template": "Humanoid/MuscleRagdoll"})");
    RagdollBehaviour& behaviour = *ragdoll.GetComponent<RagdollBehaviour>();
    Object& animated = *ragdoll.targetRoot;
};

TEST_F(MuscleTest, PinnedItFollowsTheAnimation) {
    MuscleOf("LeftUpperArm").target->SetLocalRotation(Euler(0, 0, 70));
    MuscleOf("RightLowerArm").target->SetLocalRotation(Euler(0, -90, 0));
    for (int frame = 0; frame < 72; ++frame) {
        // The root walks at 3 m/s and turns one degree a frame, so the muscles trail a moving
        // goal; the tighter bound below applies once it has stood still for half a second.
        animated.SetPose(animated.Position() + kForward * 3.0f * Time::kFrameStep, Euler(0, float(frame), 0));
        stage.Step();
    }
    EXPECT_LT(Stray(), 0.25f);
    stage.Run(0.5f);
    EXPECT_LT(Stray(), 0.03f);
    EXPECT_EQ(behaviour.State(), RagdollState::Pinned);
}

TEST_F(MuscleTest, WithoutPinsTheMusclesStillHoldThePose) {
    behaviour.SetEnabled(false);
    ragdoll.pinWeight = 0.0f;
    MuscleOf("RightLowerArm").target->SetLocalRotation(Euler(0, -90, 0));
    stage.Run(0.6f);
    // The local rotation measures the elbow alone, wherever the body as a whole has gone without
    // its pins.
    EXPECT_LT(Angle(MuscleOf("RightLowerArm").GetObject().LocalRotation(), Euler(0, -90, 0)), 15.0f);

    ragdoll.life = RagdollLife::Dead;
    stage.Run(3.0f);
    EXPECT_LT(MuscleOf("Head").Position().y, 0.8f);

    ragdoll.life = RagdollLife::Alive;
    ragdoll.pinWeight = 1.0f;
    // Life and pins are restored first, then the fallen parts are put back on their targets; three
    // steps would be too short for getting up.
    ragdoll.SnapToTargets();
    stage.Step(3);
    EXPECT_LT(Stray(), 0.03f);
}

TEST_F(MuscleTest, ShrugsOffALightHitAndGetsUpAfterAHardOne) {
    Muscle& hand = MuscleOf("LeftHand");
    // A force that is not a number must leave the pose unharmed, or Stray() below could not stay
    // small.
    hand.Hit(15.0f, Vec3(NAN), hand.Position());
    hand.Hit(8.0f, kBack * 300.0f, hand.Position());
    // False means that the time ran out with the behaviour still pinned.
    EXPECT_FALSE(stage.RunUntil([&] { return behaviour.State() != RagdollState::Pinned; }, 1.5f));
    EXPECT_LT(Stray(), 0.03f);

    Muscle& spine = MuscleOf("Spine");
    spine.Hit(60.0f, kBack * 9000.0f, spine.Position() + kUp * 0.3f);
    EXPECT_TRUE(stage.RunUntil([&] { return behaviour.State() == RagdollState::Unpinned; }, 1.0f));
    EXPECT_TRUE(stage.RunUntil([&] { return behaviour.State() == RagdollState::GettingUp; }));
    EXPECT_LT(MuscleOf("Head").Position().y, 0.6f);
    // The animated skeleton started at the origin, so it must have been moved to the fallen body
    // before rising.
    EXPECT_LT(animated.Position().z, -0.3f) << "it rises where it fell";
    EXPECT_TRUE(stage.RunUntil([&] { return behaviour.State() == RagdollState::Pinned; }));
    stage.Run(0.5f);
    EXPECT_LT(Stray(), 0.05f);
}

TEST_F(MuscleTest, AThrownBodyLoosensWhatItStrikes) {
    stage.Add<RigidBody>(R"({"position": [0, 1.35, 1], "SphereCollider": {"radius": 0.15}, "RigidBody": {"mass": 5}})")
        .SetVelocity(kBack * 8.0f);
    EXPECT_TRUE(stage.RunUntil([&] { return MuscleOf("Spine").Grip() < 0.7f; }, 0.5f));
    // The blow loosens muscles near it; a foot, far from the spine, keeps most of its grip.
    EXPECT_GT(MuscleOf("LeftFoot").Grip(), 0.85f);
}

TEST_F(MuscleTest, BreaksOffWithEverythingBelow) {
    std::vector<MuscleGroup> removed;
    ragdoll.OnMuscleRemoved.Subscribe(&stage, [&](Muscle& muscle) { removed.push_back(muscle.group); });
    // References are held because these muscles leave the ragdoll's list and are still inspected
    // afterwards.
    const Ref<Muscle> arm = MuscleOf("LeftUpperArm");
    const Ref<Muscle> hand = MuscleOf("LeftHand");
    ragdoll.RemoveMuscle(arm);
    ragdoll.RemoveMuscle(hand);
    // The upper arm takes the lower arm and the hand with it, parents first. Removing the hand
    // again adds no fourth entry.
    EXPECT_THAT(removed, testing::ElementsAre(MuscleGroup::Arm, MuscleGroup::Arm, MuscleGroup::Hand));
    stage.Run(2.0f);
    EXPECT_LT(arm->Position().y, 0.3f);
    EXPECT_LT(Stray(), 0.03f);

    const Ref<Muscle> head = MuscleOf("Head");
    // The first muscle is the root, so the remaining twelve go with it: 3 + 12 = 15.
    ragdoll.RemoveMuscle(ragdoll.Muscles().front());
    EXPECT_EQ(removed.size(), 15u);
    EXPECT_TRUE(ragdoll.Muscles().empty());
    Destroy(ragdoll.GetObject().Root());
    stage.Run(3.0f);
    EXPECT_LT(head->Position().y, 0.7f) << "the pieces outlive the rig";
}

}  // namespace
}  // namespace qh
