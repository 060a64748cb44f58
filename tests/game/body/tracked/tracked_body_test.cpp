/*
 * Drives one remote player's body on a local stage, without a network, and checks what its solver,
 * animator and model make of the input. Tests place the eye and hands through the proxy anchors,
 * step the stage, and read back bones, targets and weights. Most share a fixture whose body has
 * already spawned and taken two steps; the blend test builds its own, because it has to count
 * frames from the spawn. State carries over between the steps of a test, so their order matters.
 */
#include "game/body/tracked/tracked_body.h"
#include "engine/animation/ik/ground_ik.h"
#include "engine/base/enum.h"
#include "game/body/body.h"

namespace qh {
namespace {

using namespace testing;

class Body : public Test {
protected:
    Body() : body(AddBody(stage)) {
        // One test checks the targets a single step after Track, to within a millimetre, which
        // leaves no time for easing towards them.
        body.interpolate = false;
        // As the avatar writes them from its stream.
        body.ikControllerLeftHand.isTracked = body.ikControllerRightHand.isTracked = true;
        body.Spawn(nullptr, 1.78f, false);
        stage.Step(2);
    }

    /// Where the player's eye and hands are, in the world.
    void Track(Vec3 eye, Quat eyeRotation, Vec3 left, Vec3 right, Quat handRotation = kIdentity) {
        body.SetProxyAnchor(Anchor::CenterEye, eye, eyeRotation);
        body.SetProxyAnchor(Anchor::LeftHand, left, handRotation);
        body.SetProxyAnchor(Anchor::RightHand, right, handRotation);
    }

    // Must stay declared before the body: members are initialised in this order, and AddBody needs
    // a stage that is already built.
    Stage stage;
    AvatarBody& body;
};

TEST_F(Body, MakesItsProxiesAndTargetsAndShowsARemotePlayersModel) {
    for (const char* name : {"Camera Rig Proxy/CenterEyeProxy", "Camera Rig Proxy/LeftHandProxy",
                             "Camera Rig Proxy/RightHandProxy", "Camera Rig Proxy/LeftHandLock",
                             "Camera Rig Proxy/RightHandLock", "Head Target", "Left Arm Target", "Right Arm Target"}) {
        EXPECT_TRUE(body.GetObject().Find(name)) << name;
    }
    EXPECT_TRUE(body.IsInitialized());
    EXPECT_TRUE(body.IsVisible());
    EXPECT_TRUE(body.Model()->IsActive());
    EXPECT_FALSE(body.ik->IsEnabled()) << "stepped by the body alone";
    EXPECT_FALSE(body.animator->IsEnabled());
    // For a height of 1.78 m this is 1.78 * 0.95 = 1.691, over 1.6 = 1.057, times 1.07 = 1.131.
    EXPECT_NEAR(body.GetObject().LocalScale().x, 1.78f * 0.95f / 1.6f * 1.07f, 1e-3f) << "the neck is 1.6 m high";
}

TEST_F(Body, TheProxiesDriveTheSolverUntilHeadAndHandsReachTheirTargets) {
    const float scale = body.GetObject().LocalScale().x;
    // Heights are multiplied by the body's scale so that the pose stays in proportion to the
    // model: with a scale of 1.131 the eye is at about 1.87 m.
    const Vec3 eye(0.1f, 1.65f * scale, 0.15f);
    const Vec3 left(-0.3f, 1.3f * scale, 0.45f);
    const Vec3 right(0.25f, 1.45f * scale, 0.5f);
    Track(eye, Euler(10, 20, 0), left, right);
    stage.Run(0.5f);

    EXPECT_EQ(body.IKWeight(), 1.0f);
    // The head bone is compared with the solver's own target and not with the eye, which is a
    // different point.
    const Object& headTarget = *body.ik->spine.headTarget;
    EXPECT_THAT(BoneOf(body, HumanoidBone::Head).Position(), IsNear(headTarget.Position(), 0.03f));
    // The hands are mirrored: the fingers run along the bone's left axis on the left hand and
    // along its right axis on the right one. A dot product above 0.95 allows them about 18 degrees
    // off forward.
    for (const auto& [bone, proxy, controller] :
         {std::tuple{HumanoidBone::LeftHand, left, &body.ikControllerLeftHand},
          std::tuple{HumanoidBone::RightHand, right, &body.ikControllerRightHand}}) {
        const Vec3 wanted = proxy + controller->positionOffset;
        EXPECT_THAT(BoneOf(body, bone).Position(), IsNear(wanted, 0.03f)) << EnumName(bone);
        // A controller held level puts the fingers forward.
        EXPECT_GT(Dot(BoneOf(body, bone).Rotation() * (bone == HumanoidBone::LeftHand ? kLeft : kRight), kForward),
                  0.95f)
            << EnumName(bone);
    }
}

TEST_F(Body, WhatAHandHoldsAimsAsTheControllerDoesAlsoOnceTheModelIsShownAgain) {
    const float scale = body.GetObject().LocalScale().x;
    const Quat aim = Euler(5, 50, 0);
    // The first pass checks the model as spawned, the second after the hide and show at the end of
    // the first, so an anchor rotation that is lost on showing the model again would fail there.
    for (int shown = 0; shown < 2; ++shown) {
        Track({0.0f, 1.65f * scale, 0.1f}, kIdentity, {-0.25f, 1.3f * scale, 0.4f}, {0.25f, 1.3f * scale, 0.4f}, aim);
        stage.Run(0.5f);
        for (const char* anchor : {"LeftHandAnchor", "RightHandAnchor"}) {
            EXPECT_LT(Angle(body.Model()->FindDescendant(anchor)->Rotation(), aim), 3.0f) << anchor << shown;
        }
        body.ShowModels(false);
        body.ShowModels(true);
    }
}

TEST_F(Body, TheHeadTargetStaysBetweenCrouchAndEyeHeightAndTheHandsMoveWithIt) {
    body.headIKTarget = HeadIKTarget::HeadTarget6DOF;
    const Vec3 right(0.3f, 1.2f, 0.4f);
    // One height above the range, one below it and one inside. The last also proves that the
    // offset left by the earlier cases goes back to zero.
    for (const auto& [eyeHeight, clamped] : {std::pair{2.2f, true}, std::pair{0.75f, true}, std::pair{1.5f, false}}) {
        Track({0, eyeHeight, 0.1f}, kIdentity, {-0.3f, 1.2f, 0.4f}, right);
        stage.Step();
        const float asked = body.headIKTargetHeight;
        // The expected height comes from what the body itself asked for. If it asked for 0.7 m,
        // 0.9 would be kept, the tracking offset would be +0.2, and a hand tracked at 1.2 m would
        // get its target at 1.4 m.
        const float kept = Clamp(asked, 0.9f, body.cameraHeight);
        // Makes sure that each case really is clamped or left alone as listed; the checks below
        // would hold either way.
        EXPECT_EQ(kept != asked, clamped) << asked;
        EXPECT_NEAR(body.ik->spine.headTarget->Position().y - body.Model()->Position().y, kept, 1e-3f);
        EXPECT_NEAR(body.ikControllerRightHand.trackingOffset.y, kept - asked, 1e-4f);
        EXPECT_NEAR(body.ik->rightArm.target->Position().y, right.y + kept - asked, 1e-3f);
    }
}

TEST_F(Body, TheRifleModesTwistTheChestAndNormalUntwistsIt) {
    // Read once, before any twist, so that the head is held in one place while the chest turns
    // beneath it.
    const Vec3 eye = body.centerEyeProxy->Position();
    const auto chestYaw = [&] {
        const Vec3 forward = BoneOf(body, HumanoidBone::Chest).Forward();
        // Yaw is measured from +z towards +x: a chest facing (0, 0, 1) gives 0 degrees, one facing
        // (1, 0, 0) gives 90.
        return std::atan2(forward.x, forward.z) * kRadToDeg;
    };
    const auto hold = [&](float secs) {
        // Runs on the stage's clock, which moves only through Step, and gives the same pose again
        // before each step.
        for (float end = Time::Now() + secs; Time::Now() < end; stage.Step()) {
            Track(eye, kIdentity, {-0.3f, 1.2f, 0.4f}, {0.3f, 1.2f, 0.4f});
        }
    };
    hold(1.0f);
    // Twists are judged against this reading, as the resting chest need not face exactly forward.
    const float normal = chestYaw();
    body.SetIKMode(IKMode::RifleRight);
    EXPECT_FALSE(body.rotationLimitsEnabled());
    hold(2.0f);
    EXPECT_GT(chestYaw() - normal, 15.0f) << "the solver gives some of it back";
    body.SetIKMode(IKMode::RifleLeft);
    hold(2.0f);
    EXPECT_LT(chestYaw() - normal, -15.0f);
    body.SetIKMode(IKMode::Normal);
    hold(2.0f);
    EXPECT_NEAR(chestYaw(), normal, 4.0f);
}

// Does without the fixture, whose two steps after Spawn would already have used up part of the
// blend.
TEST(BodyIK, BlendsInOverATenthOfASecondAlongASmoothCurveAndOutWhenTheDriverAsks) {
    Stage stage;
    AvatarBody& body = AddBody(stage);
    stage.Step();
    body.Spawn(nullptr, 1.78f, false);
    float last = 0.0f;
    for (int frame = 1; frame <= 9; ++frame) {
        stage.Step();
        const float w = std::min(frame * Time::Delta() / body.blendIKTime, 1.0f);
        EXPECT_NEAR(body.IKWeight(), w, 1e-4f) << frame;
        // The smoothstep of the linear weight: 0.25 gives 0.1875 - 0.03125 = 0.156, 0.5 gives 0.5,
        // and 1 gives 1, so the solver starts and ends gently.
        EXPECT_NEAR(body.ik->weight, 3 * w * w - 2 * w * w * w, 1e-4f) << frame;
        EXPECT_GE(body.ik->weight, last);
        last = body.ik->weight;
    }
    body.SetUserIKEnabled(false);
    stage.Run(0.11f);
    EXPECT_EQ(body.IKWeight(), 0.0f);
    EXPECT_EQ(body.ik->weight, 0.0f);
}

TEST_F(Body, PosesEachHandOnItsOwnLayerOnceAndIgnoresWhatIsNoPose) {
    Animator& animator = *body.animator;
    // During a fade the current state is still the old one, so the state being faded to is the one
    // that counts.
    const auto playing = [&](int layer) {
        return animator.IsInTransition(layer) ? animator.NextState(layer) : animator.CurrentState(layer);
    };
    const Quat restingFinger = BoneOf(body, HumanoidBone::RightIndexIntermediate).LocalRotation();

    body.SetHandPoses(HandPose::Undefined, HandPose::ClosedFist);
    // Has to outlast the fade: the repeated pose below is recognised by there being no transition
    // on the layer.
    stage.Run(0.2f);
    EXPECT_TRUE(playing(1).IsName("ClosedFist"));
    EXPECT_TRUE(playing(2).IsName("Open")) << "the left hand is left as it is";
    EXPECT_GT(Angle(BoneOf(body, HumanoidBone::RightIndexIntermediate).LocalRotation(), restingFinger), 45.0f)
        << "the fingers close";

    body.SetHandPoses(HandPose::Undefined, HandPose::ClosedFist);
    stage.Step();
    EXPECT_FALSE(animator.IsInTransition(1)) << "the same pose again fades nothing";

    // A peer's pose is a number, and may be any.
    body.SetHandPoses(HandPose(57), HandPose(-9));
    stage.Step();
    EXPECT_FALSE(animator.IsInTransition(1));
    EXPECT_FALSE(animator.IsInTransition(2));

    body.SetModelVisibility(false);
    // If this hidden call were remembered, the identical one after showing would count as a repeat
    // and start no fade.
    body.SetHandPoses(HandPose::ThumbsUp, HandPose::ThumbsDown);
    body.SetModelVisibility(true);
    body.SetHandPoses(HandPose::ThumbsUp, HandPose::ThumbsDown);
    stage.Run(0.2f);
    EXPECT_TRUE(playing(2).IsName("ThumbsUp")) << "nothing was remembered while hidden";
    EXPECT_TRUE(playing(1).IsName("ThumbsUp")) << "thumbs down is thumbs up, turned over";
}

TEST_F(Body, AGestureTakesTheArmsFromTheSolverUntilItsClipHasPlayed) {
    EXPECT_EQ(TrackedBody::GetDisplayNameForGesture(Gesture::SocialWave), "Wave");
    // Valid gestures run from 0 to 11, so 12 and -1 are the nearest values outside on either side.
    EXPECT_EQ(TrackedBody::GetDisplayNameForGesture(Gesture(12)), "Unkown");
    EXPECT_EQ(TrackedBody::GetDisplayNameForGesture(Gesture(-1)), "Unkown");
    EXPECT_EQ(TrackedBody::GetAnimationNameForGesture(Gesture::CelebrationTheZQV), "Gesture_Celebration_TheZQV");
    EXPECT_EQ(body.GetLengthOfGestureAnimation(Gesture(12)), 0.0f);
    EXPECT_TRUE(stage.log.Contains("[TrackedBody] GetAnimationNameForGesture: unmapped gesture: 12"));
    for (int gesture = 0; gesture < 12; ++gesture) {
        EXPECT_GT(body.GetLengthOfGestureAnimation(Gesture(gesture)), 1.0f) << gesture;
    }

    const float length = body.GetLengthOfGestureAnimation(Gesture::SocialWave);
    Track(body.centerEyeProxy->Position(), kIdentity, {-0.3f, 1.2f, 0.4f}, {0.3f, 1.2f, 0.4f});
    body.PlayGesture(Gesture::SocialWave);
    // Long enough for the arms to be handed over, yet within the clip, which lasts more than a
    // second.
    stage.Run(0.6f);
    EXPECT_TRUE(body.animator->CurrentState().IsName("SocialWave"));
    EXPECT_GT(body.ikControllerRightHand.weight, 0.0f);
    EXPECT_LT(body.ikControllerRightHand.weight, 0.1f) << "the clip moves the arms";
    EXPECT_LT(body.ik->weight, 0.1f);
    EXPECT_GT(BoneOf(body, HumanoidBone::RightHand).Position().y, BoneOf(body, HumanoidBone::Head).Position().y - 0.3f)
        << "the hand is up, waving";

    // Counted from 0.6 s into the gesture, so about that much time is left after the clip for the
    // arms to blend back.
    stage.Run(length);
    EXPECT_TRUE(body.animator->CurrentState().IsName("Body_Idle_Bot"));
    EXPECT_GT(body.ikControllerRightHand.weight, 0.99f) << "the solver has the arms again";
}

TEST_F(Body, ResetsItsPoseWhenShownAndReportsALostBoneOnce) {
    // A marker: the arm keeps this rotation until a reset puts it back to identity.
    BoneOf(body, HumanoidBone::LeftUpperArm).SetLocalRotation(Euler(0, 0, 80));
    body.ShowModels(true);
    EXPECT_NE(BoneOf(body, HumanoidBone::LeftUpperArm).LocalRotation(), kIdentity) << "already shown: no reset";

    const size_t errors = stage.log.Lines(Log::Level::Error).size();
    // Takes away a child that the reset expects to find. The arm must still be reset, and the loss
    // logged.
    DestroyImmediate(body.Model()->Find("Hips/Spine/Chest/Neck/Head/Hat"));
    body.ShowModels(false);
    body.ShowModels(true);
    EXPECT_THAT(BoneOf(body, HumanoidBone::LeftUpperArm).LocalRotation(), Eq(kIdentity));
    EXPECT_EQ(stage.log.Lines(Log::Level::Error).size(), errors + 1);
    EXPECT_TRUE(stage.log.Contains("[TrackedBody] ResetPose Exception: Child 'Head/Hat' at index"));
    // The hat is still gone, but a second reset must not add another error.
    body.ResetPose();
    EXPECT_EQ(stage.log.Lines(Log::Level::Error).size(), errors + 1);
}

}  // namespace
}  // namespace qh
