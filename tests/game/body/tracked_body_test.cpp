/*
 * Spawns a remote player's body on a local stage and checks the chain from tracked anchors to
 * solver targets to bones. Each test builds on the fixture's spawned body, places eye and hands
 * with Track, lets the stage step, and compares the result in world space. The clamp test needs
 * one step, as it reads targets; the solver test runs for half a second, because the bones have to
 * arrive.
 */
#include "game/body/tracked_body.h"
#include "body.h"
#include "engine/animation/ik/ground_ik.h"
#include "engine/base/enum.h"

namespace qh {
namespace {

using namespace testing;

class Body : public Test {
protected:
    Body() : body(AddBody(stage)) {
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

    // The body is a reference into this stage, so the stage has to be constructed first and
    // outlive it.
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
    EXPECT_NEAR(body.GetObject().LocalScale().x, 1.78f * 0.95f / 1.6f * 1.07f, 1e-3f) << "the neck is 1.6 m high";
}

TEST_F(Body, TheProxiesDriveTheSolverUntilHeadAndHandsReachTheirTargets) {
    const float scale = body.GetObject().LocalScale().x;
    const Vec3 eye(0.1f, 1.65f * scale, 0.15f);
    // Only the heights follow the scale. At about 1.131 the left hand is at 1.47 m and the right
    // at 1.64 m, so swapped hands would show.
    const Vec3 left(-0.3f, 1.3f * scale, 0.45f);
    const Vec3 right(0.25f, 1.45f * scale, 0.5f);
    Track(eye, Euler(10, 20, 0), left, right);
    stage.Run(0.5f);

    EXPECT_EQ(body.IKWeight(), 1.0f);
    const Object& headTarget = *body.ik->spine.headTarget;
    EXPECT_THAT(BoneOf(body, HumanoidBone::Head).Position(), IsNear(headTarget.Position(), 0.03f));
    for (const auto& [bone, proxy, controller] :
         {std::tuple{HumanoidBone::LeftHand, left, &body.ikControllerLeftHand},
          std::tuple{HumanoidBone::RightHand, right, &body.ikControllerRightHand}}) {
        // The bone belongs at the controller's position plus that controller's own offset, not at
        // the controller itself.
        const Vec3 wanted = proxy + controller->positionOffset;
        EXPECT_THAT(BoneOf(body, bone).Position(), IsNear(wanted, 0.03f)) << EnumName(bone);
        // A controller held level puts the fingers forward.
        EXPECT_GT(Dot(BoneOf(body, bone).Rotation() * (bone == HumanoidBone::LeftHand ? kLeft : kRight), kForward),
                  0.95f)
            << EnumName(bone);
    }
}

TEST_F(Body, TheHeadTargetStaysBetweenCrouchAndEyeHeightAndTheHandsMoveWithIt) {
    body.headIKTarget = HeadIKTarget::HeadTarget6DOF;
    const Vec3 right(0.3f, 1.2f, 0.4f);
    for (const auto& [eyeHeight, clamped] : {std::pair{2.2f, true}, std::pair{0.75f, true}, std::pair{1.5f, false}}) {
        Track({0, eyeHeight, 0.1f}, kIdentity, {-0.3f, 1.2f, 0.4f}, right);
        stage.Step();
        const float asked = body.headIKTargetHeight;
        const float kept = Clamp(asked, 0.9f, body.cameraHeight);
        EXPECT_EQ(kept != asked, clamped) << asked;
        // The target's position is in the world, while the limits count from the model's origin,
        // hence the subtraction.
        EXPECT_NEAR(body.ik->spine.headTarget->Position().y - body.Model()->Position().y, kept, 1e-3f);
        // The hands shift by as much as the head was moved. If 2.0 m were asked and 1.7 kept, the
        // offset would be -0.3 and a hand at 1.2 m would aim for 0.9 m, keeping its distance from
        // the head.
        EXPECT_NEAR(body.ikControllerRightHand.trackingOffset.y, kept - asked, 1e-4f);
        EXPECT_NEAR(body.ik->rightArm.target->Position().y, right.y + kept - asked, 1e-3f);
    }
}

}  // namespace
}  // namespace qh
