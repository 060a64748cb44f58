/*
 * Drives a remote body's head and hands along set paths and checks how its legs answer through
 * animator parameters, foot height and model position. The fixture spawns the body without
 * interpolation, stands it at the origin and lets it settle for a second, so that each test starts
 * from rest. Stand only moves the anchors; the legs react when the stage is stepped afterwards.
 * The culling test builds its own two bodies and compares their IK level of detail.
 */
#include "body.h"
#include "engine/scene/frame.h"
#include "game/body/legs/body_animated_locomotion.h"
#include "game/body/legs/body_culling.h"
#include "game/body/legs/body_param.h"
#include "game/presentation/visibility/cullable_object.h"

namespace qh {
namespace {

using namespace testing;

/// A remote player's body that follows its stream exactly, standing at rest.
class Legs : public Test {
protected:
    Legs() : body(AddBody(stage)), legs(*body.locomotion), animator(*body.animator) {
        body.interpolate = false;
        body.ikControllerLeftHand.isTracked = body.ikControllerRightHand.isTracked = true;
        body.Spawn(nullptr, 1.78f, false);
        stage.Step(2);
        // Read after spawning, because Stand needs the spawned body's scale to put the eyes and
        // hands at matching heights.
        scale = body.GetObject().LocalScale().x;
        Stand({0, 0, 0});
        stage.Run(1.0f);
    }

    /// Eyes and hands as a player standing at `at` holds them, looking `yaw` degrees to the right.
    void Stand(Vec3 at, float yaw = 0.0f) {
        // Only the eyes take the yaw; the hands keep their places, so a turn here is a turn of the
        // head alone.
        body.SetProxyAnchor(Anchor::CenterEye, at + Vec3(0, 1.65f * scale, 0.1f), Euler(0.0f, yaw, 0.0f));
        body.SetProxyAnchor(Anchor::LeftHand, at + Vec3(-0.25f, 1.0f * scale, 0.2f), kIdentity);
        body.SetProxyAnchor(Anchor::RightHand, at + Vec3(0.25f, 1.0f * scale, 0.2f), kIdentity);
    }

    // Height of the higher foot bone above the model's origin. It need not be 0 at rest, so
    // callers compare it with a resting value.
    float FootLift() const {
        const float ground = body.Model()->Position().y;
        return std::max(BoneOf(body, HumanoidBone::LeftFoot).Position().y,
                        BoneOf(body, HumanoidBone::RightFoot).Position().y) -
               ground;
    }

    Stage stage;
    AvatarBody& body;
    BodyAnimatedLocomotion& legs;
    Animator& animator;
    float scale = 1.0f;
};

TEST_F(Legs, StepAfterAHeadThatMovesAndKeepTheModelUnderIt) {
    EXPECT_FALSE(animator.GetBool(BodyParam::Body_IsMoving));
    EXPECT_EQ(legs.RunningWeight(), 0.0f) << "smoothed toward the unset -1, it stops at 0";
    const float resting = FootLift();

    // Stepping comes and goes during the walk, so the loop keeps whether it ever happened and the
    // highest values, instead of judging the last frame.
    bool stepped = false;
    float lift = 0.0f;
    float forward = 0.0f;
    for (int frame = 0; frame < 108; ++frame) {  // 1.5 m in 1.5 s
        Stand({0, 0, frame / 72.0f});
        stage.Step();
        stepped = stepped || animator.GetBool(BodyParam::Body_IsMoving);
        lift = std::max(lift, FootLift());
        forward = std::max(forward, animator.GetFloat(BodyParam::Body_Vertical));
        // The model may trail the head, but in every frame its horizontal distance from the centre
        // of mass has to stay within maxDistanceFromHMD. Height is left out of the comparison.
        const Vec3 com = legs.GetCOM();
        EXPECT_LE(Distance(Vec2(com.x, com.z), Vec2(body.Model()->Position().x, body.Model()->Position().z)),
                  legs.maxDistanceFromHMD + 1e-3f)
            << frame;
    }
    EXPECT_TRUE(stepped);
    EXPECT_GT(forward, 0.5f);
    EXPECT_LT(std::abs(animator.GetFloat(BodyParam::Body_Horizontal)), 0.2f);
    EXPECT_GT(lift, resting + 0.06f) << "a foot leaves the ground";
    EXPECT_GT(body.Model()->Position().z, 1.0f);
    EXPECT_GE(legs.RunningWeight(), 0.0f);

    stage.Run(1.5f);
    EXPECT_FALSE(animator.GetBool(BodyParam::Body_IsMoving)) << "the head has stopped";
    EXPECT_TRUE(animator.CurrentState().IsName(BodyState::Body_Idle_Bot));
}

TEST_F(Legs, AStepBackOrSidewaysLeadsTheBlendThatWay) {
    for (const auto& [to, horizontal, vertical] :
         {std::tuple{Vec3(0, 0, -0.6f), 0.0f, -1.0f}, std::tuple{Vec3(0.6f, 0, 0), 1.0f, 0.0f}}) {
        // Each direction starts from a settled stand at the origin, so the first step cannot
        // colour the second.
        Stand(kZero);
        stage.Run(1.5f);
        Stand(to);
        float h = 0.0f, v = 0.0f;
        bool stepped = false;
        // The blend is summed over 30 frames so that its overall direction counts, not one frame's
        // value. A dot product above 0.9 then allows about 26 degrees of error.
        for (int frame = 0; frame < 30; ++frame) {
            stage.Step();
            h += animator.GetFloat(BodyParam::Body_Horizontal);
            v += animator.GetFloat(BodyParam::Body_Vertical);
            stepped = stepped || animator.GetBool(BodyParam::Body_IsMoving);
        }
        EXPECT_TRUE(stepped) << fmt::format("{}", to);
        EXPECT_GT(Dot(Normalized(Vec2(h, v)), Vec2(horizontal, vertical)), 0.9f) << fmt::format("{}", to);
        // Mirroring follows the sideways sign, and stepping back reverses the rule. For the step
        // to the right h is positive and vertical is 0, so the mirror must be off.
        EXPECT_EQ(animator.GetBool(BodyParam::Body_Mirror), vertical < -0.8f ? h > 0.0f : h < 0.0f)
            << fmt::format("{}", to);
    }
}

TEST_F(Legs, TurningTheHeadPastADeadZoneTurnsTheLegsOnTheSpot) {
    // At 30 degrees the head is still inside the dead zone; at 40 the turn is 2/9, about 0.22,
    // with the sign following the side. The feet turn without Body_IsMoving being set.
    for (const auto& [yaw, turn] :
         {std::pair{30.0f, 0.0f}, std::pair{40.0f, 2.0f / 9.0f}, std::pair{-40.0f, -2.0f / 9.0f}}) {
        Stand(kZero, yaw);
        stage.Run(3.0f);
        EXPECT_NEAR(animator.GetFloat(BodyParam::Body_Turn), turn, 0.02f) << yaw;
        EXPECT_FALSE(animator.GetBool(BodyParam::Body_IsMoving)) << yaw;
        // Facing forward again for a second clears the turn before the next angle.
        Stand(kZero);
        stage.Run(1.0f);
    }
}

TEST_F(Legs, TheThumbstickRunsThemAndAFrameOfNoTimeMovesNothing) {
    legs.thumbstickMove = true;
    legs.SetRunningWeight(0.8f);
    stage.Run(0.5f);
    EXPECT_NEAR(legs.RunningWeight(), 0.8f, 0.01f);
    EXPECT_NEAR(animator.GetFloat(BodyParam::Body_Run), 0.8f, 0.01f);

    const Vec3 model = body.Model()->Position();
    // The head jumps 0.3 in a frame of zero length, where dividing distance by time would give an
    // infinite speed. Velocity has to stay near zero, the blend finite and the model in place.
    Stand({0, 0, 0.3f});
    Frame::Step(0.0f);
    EXPECT_THAT(legs.Velocity(), IsNear(kZero, 0.05f));
    EXPECT_TRUE(IsFinite(animator.GetFloat(BodyParam::Body_Vertical)));
    EXPECT_THAT(body.Model()->Position(), IsNear(model, 1e-4f));
}

TEST_F(Legs, ADeadBodyWithoutAGhostLeavesEveryParameterAlone) {
    body.Kill({0, 0, 1});
    stage.Step(2);
    // Taken two steps after death, once the parameters have had time to settle.
    const float vertical = animator.GetFloat(BodyParam::Body_Vertical);
    const float turn = animator.GetFloat(BodyParam::Body_Turn);
    // On a living body this move and a 60 degree turn, well past the dead zone, would change both
    // values.
    Stand({0.5f, 0, 1}, 60.0f);
    stage.Run(0.5f);
    EXPECT_EQ(animator.GetFloat(BodyParam::Body_Vertical), vertical);
    EXPECT_EQ(animator.GetFloat(BodyParam::Body_Turn), turn);
}

TEST(BodyCulling, JoinsTheCullableScriptsAndSolvesAtItsCheapestWhileCulled) {
    Stage stage;
    AvatarBody& culled = AddBody(stage);
    // Added before the body spawns, and only to this one, so that the plain body shows what
    // happens without it.
    CullableObject& cullable = culled.Model()->AddComponent<CullableObject>();
    AvatarBody& plain = AddBody(stage, {2, 0, 0});
    stage.Step();
    culled.Spawn(nullptr, 1.78f, false);
    plain.Spawn(nullptr, 1.78f, false);
    stage.Step(2);

    BodyCulling& culling = *culled.Model()->GetComponent<BodyCulling>();
    EXPECT_EQ(culling.cullable, &cullable);
    EXPECT_THAT(cullable.scripts, ElementsAre(Ref<Component>(&culling)));
    EXPECT_EQ(int(cullable.components), int(CullableObject::Components::Scripts));
    // As the occlusion system switches it with the body's visibility.
    culling.SetEnabled(false);
    EXPECT_EQ(culled.ik->levelOfDetail, 2);
    EXPECT_EQ(culling.currentLOD, 2);
    culling.SetEnabled(true);
    EXPECT_EQ(culled.ik->levelOfDetail, 0);

    // Being disabled does not by itself mean the cheapest level: with no cullable object the
    // component is off, yet the solver stays at 0.
    const BodyCulling& alone = *plain.Model()->GetComponent<BodyCulling>();
    EXPECT_FALSE(alone.IsEnabled()) << "nothing culls a body without a cullable object";
    EXPECT_EQ(plain.ik->levelOfDetail, 0);
}

}  // namespace
}  // namespace qh
