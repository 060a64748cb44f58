/*
 * Tests how the right arm's IK target is held by a lock, released again, and faded out when
 * tracking is lost. The fixture spawns a body without interpolation and places its tracked hand at
 * kStart; tests then move the hand or lock it, step the stage, and read the target and the
 * weights.
 */
#include "game/body/ik_controller_hand.h"
#include "body.h"

namespace qh {
namespace {

using namespace testing;

class ArmLocks : public Test {
protected:
    ArmLocks() : body(AddBody(stage)), hand(body.ikControllerRightHand) {
        body.interpolate = false;
        hand.isTracked = true;
        body.Spawn(nullptr, 1.78f, false);
        stage.Step(2);
        Reach(kZero);
        stage.Step();
    }

    /// Moves the tracked right hand this far from where it starts.
    void Reach(Vec3 by) { body.SetProxyAnchor(Anchor::RightHand, kStart + by, kIdentity); }
    Vec3 Target() const { return body.ik->rightArm.target->Position(); }

    static constexpr Vec3 kStart{0.3f, 1.3f, 0.4f};

    // Declaration order matters here: the body is made from the stage, and hand refers into the
    // body.
    Stage stage;
    AvatarBody& body;
    IKControllerHand& hand;
    Object& partner = Object::Create("Partner's Hand");
};

TEST_F(ArmLocks, AHighFiveHoldsNearTheOtherHandAndLetsGoWithDistance) {
    partner.SetPosition(kStart + Vec3(0, 0, 0.3f));
    // Recorded before the lock, since a high five is expected to keep the target where it was
    // rather than move it onto the partner.
    const Vec3 held = Target();
    body.LockRightHandToTransform(&partner, 0.0f, IKLockMode::HighFive);
    stage.Run(0.3f);
    ASSERT_EQ(hand.anchorWeight, 1.0f);
    EXPECT_THAT(Target(), IsNear(held));

    // The second number is the share of the hand's movement that the target follows: none at 0.2,
    // 0.3 * 1.2 = 0.36 at 1.2, and all of it at 3.6, where the lock no longer holds.
    for (const auto& [away, pulled] : {std::pair{0.2f, 0.0f}, std::pair{1.2f, 0.3f}, std::pair{3.6f, 1.0f}}) {
        Reach(Vec3(away, 0, 0));
        stage.Step();
        EXPECT_THAT(Target(), IsNear(held + Vec3(away * pulled, 0, 0))) << away;
    }
}

TEST_F(ArmLocks, ATimedLockReleasesOnTimeAndFadesAtTheSpeedItCameIn) {
    body.LockRightHandToTransform(&partner, 0.15f, IKLockMode::HighFive);
    const float start = Time::Now();
    float peak = 0.0f;
    // At 4 a second the weight reaches 4 * 0.15 = 0.6 when the lock expires, then needs another
    // 0.15 s to fall to zero, 0.3 s in total.
    while (body.rightHandLocked()) {
        stage.Step();
        peak = std::max(peak, hand.anchorWeight);
    }
    EXPECT_NEAR(Time::Now() - start, 0.15f, Time::Delta());
    EXPECT_NEAR(peak, 0.6f, 0.06f);
    ASSERT_TRUE(stage.RunUntil([&] { return hand.anchorWeight == 0.0f; }));
    EXPECT_NEAR(Time::Now() - start, 0.3f, 2 * Time::Delta()) << "4 a second, both ways";

    body.LockRightHandToTransform(&partner, 0.0f, IKLockMode::Normal);
    EXPECT_TRUE(stage.RunUntil([&] { return hand.anchorWeight >= 0.5f; }));
    EXPECT_TRUE(body.rightHandLocked()) << "a duration of 0 holds";
    body.UnlockRightHand();
    // One step must take off only a little; at 72 steps a second it would be 4 / 72, about 0.056.
    stage.Step();
    EXPECT_LT(hand.anchorWeight, 0.5f) << "it fades out from where it got to";
    EXPECT_GT(hand.anchorWeight, 0.4f);
}

TEST_F(ArmLocks, ALostHandFadesBackToItsAnimatedPose) {
    hand.isTracked = false;
    stage.Run(0.2f);
    EXPECT_LT(hand.trackingWeight, 0.6f);
    EXPECT_GT(hand.trackingWeight, 0.2f);
    stage.Run(1.0f);
    EXPECT_LT(body.ik->rightArm.positionWeight, 0.01f);
}

}  // namespace
}  // namespace qh
