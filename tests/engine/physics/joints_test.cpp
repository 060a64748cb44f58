/*
 * Runs hinges and six-axis joints on a stage and checks where their bodies end up. The bodies are
 * described as scene text, then stepped for a set time or until they sleep, and the joint's fields
 * are changed in between. What is checked is the sense of the angles, limits, breaking, drives,
 * and when a sleeping body wakes.
 */
#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "support/stage.h"

namespace qh {
namespace {

// Counts the breaks reported to its object. Describe lists OnJointBreak for the engine to call, as
// nothing here calls it directly.
struct BreakCounter : Component {
    static void Describe(Type<BreakCounter>& type) { QH_METHODS(type, OnJointBreak); }
    void OnJointBreak() { ++breaks; }

    int breaks = 0;
};

TEST(PhysicsJoints, AHingeSwingsToItsLimitAndBreaksUnderTooMuchWeight) {
    Stage stage;
    const Ref<HingeJoint> hinge =
        stage.Add<HingeJoint>(R"({"name": "Flap", "position": [0, 0, 1], "RigidBody": {}, "BoxCollider": {},
        "HingeJoint": {"anchor": [0, 0, -1], "useLimits": true, "minAngle": -10, "maxAngle": 30}})");
    RigidBody& body = *hinge->GetComponent<RigidBody>();
    auto& counter = body.GetObject().AddComponent<BreakCounter>();
    ASSERT_TRUE(stage.RunUntil([&] { return body.IsSleeping(); }));
    // At the limit of 30 degrees, a metre from the hinge: y = -sin 30 = -0.5 and z = cos 30 =
    // 0.866.
    EXPECT_THAT(body.Position(), IsNear({0, -0.5f, 0.866f}, 0.01f));

    hinge->breakForce = 15.0f;
    // A sleeping body is not simulated, so without this the new break force would not be put to
    // the test.
    body.WakeUp();
    stage.Run(0.2f);
    ASSERT_TRUE(hinge);
    // At a gravity near 9.8 a mass of 2 weighs about 19.6, more than the 15 that the hinge bears.
    body.SetMass(2.0f);
    stage.Run(1.0f);
    // The joint is destroyed as it breaks, and the reference then reads as empty; the counter sits
    // on the body's object and outlives it.
    EXPECT_FALSE(hinge);
    EXPECT_EQ(counter.breaks, 1);
    EXPECT_LT(body.Position().y, -4.0f);
}

TEST(PhysicsJoints, AHingeTurnsAboutTheAxisItIsGivenWhileItSwings) {
    Stage stage;
    const Ref<HingeJoint> hinge = stage.Add<HingeJoint>(R"({"name": "Flap", "position": [0, 0, 1], "RigidBody": {},
        "BoxCollider": {}, "HingeJoint": {"anchor": [0, 0, -1]}})");
    RigidBody& body = *hinge->GetComponent<RigidBody>();
    stage.Step(5);
    ASSERT_LT(body.Position().y, -0.001f) << "it swings down about x";
    // The flap's centre lies on the new axis, so its weight has no lever, and the hinge has to
    // bring it back level.
    hinge->axis = kForward;
    stage.Run(1.0f);
    EXPECT_THAT(body.Position(), IsNear({0, 0, 1}, 0.05f)) << "about its own length it cannot swing down";
}

class AHingeSpunHard : public testing::TestWithParam<float> {};

// 20 radians a second turns the flap 13 degrees in a step, further than either limit lies from where it starts; the
// solver lets it past by 2 or 3 degrees as it stops.
TEST_P(AHingeSpunHard, StopsAtTheLimitItTurnsTowards) {
    Stage stage;
    const Ref<HingeJoint> hinge = stage.Add<HingeJoint>(R"({"name": "Flap", "position": [0, 0, 1], "BoxCollider": {},
        "RigidBody": {"useGravity": false, "angularDrag": 0, "maxAngularVelocity": 50},
        "HingeJoint": {"anchor": [0, 0, -1], "useLimits": true, "minAngle": -10, "maxAngle": 30}})");
    RigidBody& body = *hinge->GetComponent<RigidBody>();
    stage.Step();
    body.SetAngularVelocity({GetParam(), 0, 0});
    // A body at (0, 0, 1) that turns about x at w moves at (0, -w, 0). Without this the centre
    // would start at rest and the joint would have to make the two motions agree.
    body.SetVelocity({0, -GetParam(), 0});  // about the hinge, a metre away
    float least = 0.0f;
    float most = 0.0f;
    for (int frame = 0; frame < 36; ++frame) {
        stage.Step();
        // Positive downwards, in the same sense as the limits: (0, -0.5, 0.866) gives 30.
        const float angle = std::atan2(-body.Position().y, body.Position().z) * kRadToDeg;
        least = std::min(least, angle);
        most = std::max(most, angle);
    }
    EXPECT_GE(least, -14.0f);
    EXPECT_LE(most, 34.0f);
    // With most at 29.5 and least at 0 this is max(-0.5, -10), which passes; a flap that never
    // moved gives max(-30, -10) = -10 and fails.
    EXPECT_GE(std::max(most - 30.0f, -10.0f - least), -1.0f);  // it did reach one of them
}

INSTANTIATE_TEST_SUITE_P(EitherWay, AHingeSpunHard, testing::Values(20.0f, -20.0f));

TEST(PhysicsJoints, AVeryStiffDriveFollowsAKinematicBodyPastAQuarterTurn) {
    Stage stage;
    auto& joint =
        stage.Add<SixAxisJoint>(R"({"name": "Rig", "children": [{"name": "Hand", "RigidBody": {"isKinematic": true}},
        {"name": "Bone", "RigidBody": {}, "BoxCollider": {"size": [0.05, 0.05, 0.2]}, "SixAxisJoint": {"connectedBody": "../Hand",
         "axis": [0, 0, 1], "linearMotion": "Locked", "slerpDrive": {"spring": 100000}}}]})");
    stage.Run(1.0f);
    joint.ConnectedBody()->GetObject().SetPose({0.5f, 0, 0}, Euler(20, 130, 0));
    stage.Run(1.0f);
    EXPECT_LT(Angle(joint.Rotation(), Euler(20, 130, 0)), 0.5f);
    EXPECT_THAT(joint.Position(), IsNear({0.5f, 0, 0}, 0.005f));
    // The target turns the bone about its own x although the joint's axis is z: the hand's
    // Euler(20, 130, 0) with 40 more about x is Euler(60, 130, 0).
    joint.targetRotation = Euler(40, 0, 0);
    stage.Run(1.0f);
    EXPECT_LT(Angle(joint.Rotation(), Euler(60, 130, 0)), 0.5f);
}

TEST(PhysicsJoints, ASleepingBodyWakesWhenItsDriveIsGivenANewTargetAndNotWhenItIsGivenTheSameAgain) {
    Stage stage;
    auto& joint = stage.Add<SixAxisJoint>(R"({"name": "Bone", "RigidBody": {"useGravity": false},
        "BoxCollider": {"size": [0.1, 0.1, 0.4]}, "SixAxisJoint": {"anchor": [0, 0, -0.2], "linearMotion": "Locked",
        "slerpDrive": {"spring": 50, "damper": 5}}})");
    RigidBody& body = *joint.GetComponent<RigidBody>();
    ASSERT_TRUE(stage.RunUntil([&] { return body.IsSleeping(); }, 3.0f));
    for (const Quat target : {Euler(0, 40, 0), Euler(0, 40, 0), Euler(20, 0, 0), kIdentity, kIdentity}) {
        // This has to be read before the target is assigned below. Of the five targets, the second
        // and the last repeat the one before.
        const bool same = target == joint.targetRotation;
        const Quat resting = body.Rotation();
        joint.targetRotation = target;
        joint.slerpDrive = JointDrive{.spring = 50, .damper = 5};  // as it was
        stage.Step();
        if (same) {
            stage.Step(36);
            EXPECT_TRUE(body.IsSleeping());
            EXPECT_EQ(body.Rotation(), resting);
            continue;
        }
        EXPECT_FALSE(body.IsSleeping());
        ASSERT_TRUE(stage.RunUntil([&] { return body.IsSleeping(); }, 5.0f));
        EXPECT_LT(Angle(body.Rotation(), target), 1.0f);
    }
}

TEST(PhysicsJoints, ANestedChainFallsAndComesToRestInOnePiece) {
    Stage stage;
    stage.Add(R"({"name": "Floor", "position": [0, -0.5, 0], "BoxCollider": {"size": [100, 1, 100]}})");
    std::vector<Ref<RigidBody>> chain;
    for (int i = 0; i < 8; ++i) {
        auto& body = stage.Add<RigidBody>(R"({"name": "Link", "RigidBody": {"angularDrag": 1},
            "CapsuleCollider": {"radius": 0.08, "height": 0.36, "center": [0, 0.15, 0]}})");
        // The pose is set while the link has no parent yet: link 3 stands at 1.4 m, 0.3 above link
        // 2. Each capsule reaches from -0.03 to 0.33, so neighbours overlap at their ends.
        body.GetObject().SetPose({0, 0.5f + 0.3f * float(i), 0}, kIdentity);
        if (i > 0) {
            body.GetObject().SetParent(chain.back()->GetObject());
            auto& joint = body.GetObject().AddComponent<SixAxisJoint>();
            joint.SetConnectedBody(chain.back());
            joint.SetLinearMotion(JointMotion::Locked);
            joint.SetAngularMotion(JointMotion::Limited);
            joint.highAngularXLimit = joint.angularYLimit = joint.angularZLimit = 40.0f;
        }
        chain.push_back(body);
    }
    // The chain stands exactly upright, so it is pushed sideways to make it topple.
    chain[5]->AddForce({3, 0, 2}, ForceMode::Impulse);
    ASSERT_TRUE(
        stage.RunUntil([&] { return std::ranges::all_of(chain, [](auto body) { return body->IsSleeping(); }); }));
    for (size_t i = 1; i < chain.size(); ++i) {
        // Each link is a child of the one before, so its local position shows whether the joint
        // has stretched, wherever the chain lies.
        EXPECT_THAT(chain[i]->GetObject().LocalPosition(), IsNear({0, 0.3f, 0}, 0.01f));
        EXPECT_NEAR(chain[i]->Position().y, 0.2f, 0.2f);
    }
}

}  // namespace
}  // namespace qh
