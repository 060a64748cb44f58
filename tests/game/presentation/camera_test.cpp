/*
 * Tests the cameras that follow the player, on a stage whose objects are built from JSON, moved or
 * fed with keys, run on and then read back. The tracker, the camera roles, the audio listener and
 * the keys are reached through static calls, so each answer depends on what the test has added so
 * far and in which order. Where two objects compete for a role, the tests check which one holds it
 * and who takes over.
 */
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/window/keys.h"
#include "game/presentation/camera/camera_switches.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/presentation/camera/follow_cameras.h"
#include "game/presentation/camera/game_camera.h"
#include "game/presentation/camera/scene_camera.h"
#include "game/presentation/visibility/visibility_tools.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

class Cameras : public testing::Test {
protected:
    SceneCamera& AddRig() { return stage.Add<SceneCamera>(R"({"template": "Player/DefaultPlayerCamera"})"); }

    // The key stays down over the following frames, so one call can drive the orbit for seconds;
    // Keys::Reset lets it go.
    static void Hold(KeyCode key) {
        DeskInput input;
        input.Press(key);
        Keys::Feed(input);
    }

    Stage stage;
};

TEST_F(Cameras, TheTrackerFollowsTheHeadOfTheFirstRig) {
    EXPECT_FALSE(CameraTracker::IsValid() || CameraTracker::main() || CameraTracker::_transform());
    EXPECT_EQ(CameraTracker::GetLookFoward(), kZero);

    SceneCamera& rig = AddRig();
    EXPECT_FALSE(rig.cameraTracker->IsEnabled());
    ASSERT_TRUE(CameraTracker::main() && CameraTracker::ui() && CameraTracker::leftEyeAnchor());
    EXPECT_EQ(CameraTracker::main(), rig.camera);

    // Held as a Ref because the second tracker does not survive: the first keeps the role and this
    // Ref turns empty.
    const Ref<CameraTracker> second = stage.Add<CameraTracker>(R"({"position": [9, 9, 9], "CameraTracker": {}})");
    Player().LookAt({5, 1.78f, 0});
    EXPECT_FALSE(second);
    EXPECT_TRUE(stage.log.Contains("there are two CameraTracker components"));
    EXPECT_THAT(CameraTracker::position(), IsNear({0, 1.78f, 0}, 0.05f));
    EXPECT_THAT(CameraTracker::GetLookFoward(), IsNear(kRight, 0.02f));

    rig.cameraTracker->SetEnabled(true);
    rig.cameraTracker->SetEnabled(false);
    EXPECT_FALSE(CameraTracker::IsValid());
}

TEST_F(Cameras, TheGazeTestsOneColliderWithinItsRange) {
    stage.Add(R"({"CameraTracker": {}, "Camera": {}})");
    EXPECT_TRUE(CameraTracker::main()) << "without an anchor, the tracker's own camera";
    Object& between = stage.Add(R"({"position": [0, 0, 3], "children": [{"name": "Part", "BoxCollider": {}}]})");
    // The unit box around z = 11 begins at 10.5. The default range falls short of that, 20 reaches
    // it although Part stands in front at z = 3, and 10.4 misses by a tenth.
    Collider& target = stage.Add<Collider>(R"({"position": [0, 0, 11], "BoxCollider": {}})");

    EXPECT_FALSE(CameraTracker::LookingAt(between));
    EXPECT_TRUE(CameraTracker::LookingAt(between.Find("Part")));
    EXPECT_FALSE(CameraTracker::LookingAt(target));
    EXPECT_TRUE(CameraTracker::LookingAt(target, 20.0f));
    // The tracker stands inside these bounds, so even a range of zero hits.
    EXPECT_TRUE(CameraTracker::LookingAt(Bounds{kZero, kOne}, 0.0f));
    EXPECT_FALSE(CameraTracker::LookingAt(target.GetBounds(), 10.4f));
}

TEST_F(Cameras, ThereIsOnePairOfEars) {
    SceneCamera& rig = AddRig();
    Object& first = stage.Add("{}");
    Object& second = stage.Add("{}");
    for (Object* place : {&first, &second, &second}) CameraTracker::SetAudioListener(place);
    stage.Step();
    EXPECT_EQ(Audio::Listener(), &second);
    EXPECT_FALSE(first.GetComponent<AudioListener>());

    CameraTracker::SetAudioListener(nullptr);
    EXPECT_EQ(Audio::Listener(), rig.centerEyeAnchor);
    EXPECT_FALSE(second.GetComponent<AudioListener>());
}

TEST_F(Cameras, ARoleNamesItsOldestRigActiveOrNot) {
    constexpr auto kSpectator =
        R"({"SceneCamera": {"cameraType": "Spectator", "startEnabled": false}, "TrackedRig": {}})";
    SceneCamera& first = stage.Add<SceneCamera>(kSpectator);
    SceneCamera& second = stage.Add<SceneCamera>(kSpectator);
    EXPECT_FALSE(first.GetObject().IsActive() || SceneCamera::Find(CameraType::Main));
    // The search covers inactive rigs too, and destroying the first passes the role to the second.
    EXPECT_EQ(SceneCamera::Find(CameraType::Spectator), &first);
    DestroyImmediate(first.GetObject());
    EXPECT_EQ(SceneCamera::FindCameraRig(CameraType::Spectator), second.GetComponent<TrackedRig>());
}

TEST_F(Cameras, GameCameraKnowsItsRig) {
    Object& rig = stage.Add(R"({"TrackedRig": {}, "children": [
        {"name": "Eye", "position": [0, 2, 0], "Camera": {}, "GameCamera": {}}, {"name": "Other", "Camera": {}}]})");
    EXPECT_THAT(GameCamera::GetCursorPosition(3), IsNear({0, 2, 3}));
    EXPECT_EQ(GameCamera::GetActiveCameras().size(), 2u);

    // This camera supplies the far plane from now on, while the controller remains the first rig.
    stage.Add(R"({"name": "EditorCamera", "Camera": {"farClip": 7}, "GameCamera": {}})");
    EXPECT_EQ(GameCamera::GetFarClipPlane(), 7.0f);
    EXPECT_EQ(&GameCamera::GetCameraControllerTransform(), &rig);
}

TEST_F(Cameras, FollowersSettleOnTheirTargets) {
    AddRig().GetObject().SetPose({4, 2, 0}, Euler(0, 90, 0));
    Object& dome = stage.Add(R"({"CameraFollow": {}})");
    auto& chaser = stage.Add<SmoothFollowCamera>(R"({"children": [{"name": "Rider", "position": [3, 0, 0]},
        {"name": "Chaser", "SmoothFollowCamera": {"target": "../Rider"}, "children": [{"name": "Hud"}]}]})");
    const Ref<Object> hud = chaser.GetObject().Find("Hud");
    chaser.SetPassengers({&hud, 1});
    hud->SetLocalPosition(kUp);
    stage.Run(20);

    // The dome takes over the rig's place but not its quarter turn.
    EXPECT_THAT(dome.Position(), IsNear({4, 2, 0}));
    EXPECT_THAT(dome.Forward(), IsNear(kForward));
    // The rider's (3, 0, 0) plus an offset of (0.2, 0.4, 0.6). The chaser looks back level, so the
    // height is left out of the expected direction.
    EXPECT_THAT(chaser.Position(), IsNear({3.2f, 0.4f, 0.6f}, 0.01f)) << "the rider faces it";
    EXPECT_THAT(chaser.Forward(), IsNear(Normalized(Vec3(-0.2f, 0, -0.6f)), 0.01f));
    EXPECT_EQ(hud->LocalPosition(), kZero);
}

TEST_F(Cameras, TheOrbitStopsAtItsPitchLimits) {
    auto& orbit = stage.Add<OrbitCamera>(R"({"children": [{"name": "Eye", "OrbitCamera": {"objectToOrbit": ".."}}]})");
    Hold(KeyCode::UpArrow);
    // One held key drives both ways: inverted it stops at -30 degrees, then it swings 110 degrees
    // back to stop at 80. Five seconds are enough for either.
    for (const auto& [inverted, pitch] : {std::pair{true, -30.0f}, {false, 80.0f}}) {
        orbit.invertY = inverted;
        stage.Run(5);
        EXPECT_THAT(orbit.Position(), IsNear(Euler(pitch, 0, 0) * Vec3(0, 0, -2), 0.01f));
    }
}

TEST_F(Cameras, AClickShowsTheNextRigAndATriggerMovesOne) {
    Object& set = stage.Add(R"({"CameraSwitcher": {"cameraList": ["A", "B"]}, "children": [
        {"name": "A", "TrackedRig": {}}, {"name": "B", "TrackedRig": {}}, {"name": "Mark", "position": [7, 7, 7]},
        {"name": "Player", "position": [0, 0, 5], "SphereCollider": {}, "RigidBody": {"isKinematic": true}},
        {"name": "Gate", "BoxCollider": {"isTrigger": true},
         "CameraSwitchTrigger": {"cameraObject": "../A", "playerObject": "../Player", "targetTransform": "../Mark"}}]})");
    EXPECT_TRUE(set.Find("A")->IsActive() && !set.Find("B")->IsActive());
    Hold(KeyCode::MouseLeft);
    // The player starts five units off, so this move carries it into the gate in the same step as
    // the click.
    set.Find("Player")->SetPosition(kZero);
    stage.Step();
    Keys::Reset();
    EXPECT_TRUE(!set.Find("A")->IsActive() && set.Find("B")->IsActive());
    stage.Step(2);
    EXPECT_THAT(set.Find("A")->Position(), IsNear(Vec3(7)));
}

TEST_F(Cameras, TheFrustumSortsBoxes) {
    using enum EFrustumIntersection;
    const Frustum frustum = VisibilityTools::GetFrustum(stage.Add<Camera>(
        R"({"position": [0, 5, 0], "rotation": [0, 90, 0], "Camera": {"fieldOfView": 90, "nearClip": 1, "farClip": 20}})"));
    // The camera looks along x, so the near plane is at x = 1 and the point lies 3 beyond it.
    // Normals point inwards: at 90 degrees the top plane climbs one unit per unit of depth, which
    // gives (1, -1, 0) before normalising.
    EXPECT_NEAR(frustum.near().SignedDistance({4, 5, 0}), 3.0f, 1e-3f);
    EXPECT_THAT(frustum.top().normal, IsNear(Normalized(Vec3(1, -1, 0))));
    // At depth 5 the view reaches 5 above the eye: a point 4 up is inside, one 6 up is not.
    EXPECT_EQ(frustum.TestPoint({5, 9, 0}), Inside);
    EXPECT_EQ(frustum.TestPoint({5, 11, 0}), Outside);
    // The second vector is half the box's size. Around x = 20 the box spans 19 to 21, across the
    // far plane; around -3 it spans -4 to -2, wholly behind the near one.
    EXPECT_EQ(frustum.TestBounds({{10, 5, 0}, kOne}), Inside);
    EXPECT_EQ(frustum.TestBounds({{20, 5, 0}, kOne}), Intersecting);
    EXPECT_EQ(frustum.TestBounds({kZero, Vec3(500)}), Intersecting);
    EXPECT_EQ(frustum.TestBounds({{-3, 5, 0}, kOne}), Outside);
    EXPECT_THROW(frustum[6], Fault);
    // The identity matrix gives a cube from -1 to 1, and the box from 1 to 3 shares its face at x
    // = 1.
    EXPECT_EQ(Frustum(Mat4(1.0f)).TestBounds({{2, 0, 0}, kOne}), Intersecting) << "touching is not outside";
}

TEST_F(Cameras, TheVisTesterFansOutRoundItsTarget) {
    auto& tester = stage.Add<VisTester>(R"({"VisTester": {"targetObject": "Target"},
        "children": [{"name": "Target", "position": [10, 0, 0]}]})");
    stage.Step(2);
    EXPECT_NEAR(tester.angle, 90.0f, 0.01f);
    ASSERT_EQ(tester.points.size(), 5u);
    // The first point is (5, 0, -5) away from the target; the last lies 40 degrees round from that
    // direction.
    EXPECT_THAT(tester.points[0], IsNear({15, 0, -5}));
    EXPECT_NEAR(Angle(tester.points[4] - Vec3(10, 0, 0), Vec3(1, 0, -1)), 40.0f, 0.01f);
}

}  // namespace
}  // namespace qh
