/*
 * Checks where an arm model puts two hand anchors, given a head pose and the orientation of a
 * single controller. Each test sets the eye or the configuration, calls Aim, and compares the
 * anchors or the model's stored orientations with values worked out by hand. The model keeps its
 * shoulder and aim orientations from one call to the next, so a result can depend on earlier
 * calls.
 */
#include "engine/animation/ik/bone_math.h"
#include "game/app/game_manager.h"
#include "game/body/orientation_remote_ik.h"
#include "game/core/orientation.h"
#include "support/stage.h"

namespace qh {
namespace {

using namespace testing;

/// A camera at the eyes, and an arm model whose shoulders hang from an unturned torso below them.
class ArmModel : public Test {
protected:
    ArmModel()
        : eye(stage.Add(R"({"name": "Eye", "tag": "MainCamera", "position": [0, 1.7, 0], "Camera": {}})")),
          model(stage.Add<OrientationRemoteIK>(R"({"name": "Rig", "children": [
              {"name": "Torso", "position": [0, 1.45, 0], "children": [
                {"name": "LeftShoulder", "position": [-0.18, 0, 0]}, {"name": "RightShoulder", "position": [0.18, 0, 0]}]},
              {"name": "ArmModel", "OrientationRemoteIK": {
                "leftShoulderIKTransform": "/Torso/LeftShoulder", "rightShoulderIKTransform": "/Torso/RightShoulder"}},
              {"name": "LeftAnchor"}, {"name": "RightAnchor"}]})")),
          left(*model.GetObject().Parent()->Find("LeftAnchor")),
          right(*model.GetObject().Parent()->Find("RightAnchor")) {}

    void Aim(Quat controller) { model.UpdateHandAnchors(left, right, controller); }

    // Members are initialised in this order: the stage must exist before the objects on it, and
    // the model before the anchors found through its parent.
    Stage stage;
    Object& eye;
    OrientationRemoteIK& model;
    Object& left;
    Object& right;
};

TEST_F(ArmModel, TheShouldersLagTheHeadsHeadingByAtMostTwentyDegrees) {
    for (const auto& [yaw, lagged] : {std::pair{15.0f, 0.0f}, std::pair{30.0f, 10.0f}, std::pair{-30.0f, -10.0f}}) {
        // Without this reset the second case's 10 degrees would carry over into the third. A yaw
        // of 30 drags the shoulders to 30 - 20 = 10, while 15 stays within the limit and moves
        // nothing. The pitch of 10 must not show in the result.
        model.shoulderOrientation = kIdentity;
        eye.SetRotation(Euler(10.0f, yaw, 0.0f));
        Aim(kIdentity);
        EXPECT_NEAR(Angle(model.GetShoulderOrientation(), Euler(0.0f, lagged, 0.0f)), 0.0f, 0.05f) << yaw;
    }
}

TEST_F(ArmModel, AimedAlongTheViewTheDominantHandIsStraightAheadOfItsPivot) {
    const Vec3 pivot = Lerp(Vec3(0.18f, 1.45f, 0.0f), eye.Position(), model.config.shoulderToEyeLerpFactor);
    Aim(kIdentity);
    EXPECT_THAT(right.Position(), IsNear(pivot + Vec3(0.0f, -0.1f, 0.6f)));
    EXPECT_TRUE(Approximately(right.Rotation(), kIdentity));
    // That is the left shoulder at (-0.18, 1.45, 0) moved 0.2 m outwards and 0.5 m down.
    EXPECT_THAT(left.Position(), IsNear({-0.38f, 0.95f, 0.0f})) << "the other hangs by its shoulder";
}

TEST_F(ArmModel, ALeftHandedPlayerAimsWithTheLeftHand) {
    stage.Add(R"({"NetView": {}, "GameManager": {"inactivitySeconds": -1}})");
    ASSERT_TRUE(GameManager::UserProfile());
    // Without a profile the right hand leads, as the test above shows, so the GameManager that
    // supplies one must be added first.
    GameManager::UserProfile()->rightHandDominant = false;
    const Quat aim = Euler(0.0f, -20.0f, 0.0f);
    Aim(aim);
    EXPECT_TRUE(Approximately(left.Rotation(), aim));
    EXPECT_GT(left.Position().z, 0.4f);
    EXPECT_THAT(right.Position(), IsNear({0.38f, 0.95f, 0.0f}));
}

TEST_F(ArmModel, AnArmAimedStraightUpRisesWithoutReaching) {
    // Clamping is off so that the plain sum of offsets can be compared.
    model.clampedPosition = false;
    const Vec3 pivot = Lerp(Vec3(0.18f, 1.45f, 0.0f), eye.Position(), model.config.shoulderToEyeLerpFactor);
    Aim(Euler(-90.0f, 0.0f, 0.0f));
    const OrientationRemoteIK::Config& config = model.config;
    // The aim distance still counts along world forward although the controller points up, and
    // only the up distance raises the hand.
    const Vec3 expected =
        pivot + kDown * config.pivotDownDistance + kForward * config.pivotAimDistance + kUp * config.pivotUpDistance;
    EXPECT_THAT(right.Position(), IsNear(expected));
}

TEST_F(ArmModel, ASlowerAimFactorFollowsTheControllerPartWay) {
    model.config.aimLerpFactor = 0.5f;
    model.clampedPosition = false;
    Aim(Euler(0.0f, 60.0f, 0.0f));
    EXPECT_NEAR(Angle(model.interpolatedLocalAimOrientation, Euler(0.0f, 30.0f, 0.0f)), 0.0f, 0.1f);
    // The second call starts from the stored 30 degrees, and a factor of 1 covers the rest of the
    // way to 60 at once.
    model.config.aimLerpFactor = 1.0f;
    Aim(Euler(0.0f, 60.0f, 0.0f));
    EXPECT_NEAR(Angle(model.interpolatedLocalAimOrientation, Euler(0.0f, 60.0f, 0.0f)), 0.0f, 0.1f);
}

}  // namespace
}  // namespace qh
