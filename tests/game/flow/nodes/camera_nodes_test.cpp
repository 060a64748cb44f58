/*
 * Runs the flow nodes that place cameras, measure eye height, check tracking and fade the view.
 * Start puts the nodes on a new object with a target and an eye below it, and the tests then step
 * the stage, or run the flow to its end to time it. Results are read from the blackboard, the rig,
 * the fader, the master volume and the log. Several nodes never complete when their set-up is
 * wrong, so whether the flow still runs is a result too.
 */
#include "engine/audio/audio.h"
#include "engine/graph/blackboard.h"
#include "engine/scene/time.h"
#include "engine/scene/tween/tween.h"
#include "engine/xr/simulated_devices.h"
#include "engine/xr/tracked_rig.h"
#include "game/app/game_manager.h"
#include "game/flow/action_flow.h"
#include "game/presentation/camera/scene_camera.h"
#include "game/presentation/screen/screen_fader.h"
#include "support/stage.h"

namespace qh {
namespace {

/// A flow on an object with a target to move to and an eye to measure, and the nodes of each branch that say which
/// way it went.
class CameraNodes : public testing::Test {
protected:
    /// Runs the nodes; with `passes`, the flow's passes that follow too.
    Ref<ActionFlow> Start(const std::string& nodes, int passes = 0) {
        flow = stage.Add<ActionFlow>(R"({"name": "Level", "ActionFlow": {"nodes": [)" + nodes + R"(]},
            "Blackboard": {"variables": {"text": {"way": ""}, "float": {"height": 0, "metres": 0, "feet": 0},
                                         "Object": {"spot": "Spot", "none": null}}},
            "children": [{"name": "Spot", "position": [4, 2, -3], "rotation": [0, 90, 0]},
                         {"name": "Eye", "position": [0, 1.9, 0]}]})");
        flow->StartActions();
        stage.Step(passes);
        return flow;
    }
    // Takes the node with its outer brace still open, as in {"CheckPoseIsValid": {}, then adds the
    // links and closes it. The first link is taken on success and the second on failure, and $way
    // records which one ran.
    static std::string Branches(const std::string& node) {
        return node + R"(, "links": [[{"SetVar<text>": {"variable": "$way", "variableValue": "success"}}],
                                     [{"SetVar<text>": {"variable": "$way", "variableValue": "failure"}}]]})";
    }
    std::string Way() const { return flow->GetBlackboard()->GetValue<std::string>("way"); }
    float Var(std::string_view name) const { return flow->GetBlackboard()->GetValue<float>(name); }
    Object& Eye() const { return *flow->GetObject().Find("Eye"); }
    /// Runs the flow to its end, and gives the seconds that took.
    float RunToEnd() {
        // Counts game time, so under a changed time scale the result is not the real duration.
        const float start = Time::Now();
        EXPECT_TRUE(stage.RunUntil([&] { return !flow->IsRunning(); }));
        return Time::Now() - start;
    }

    Stage stage;
    Ref<ActionFlow> flow;
};

TEST_F(CameraNodes, TheRigMovesSoThatTheEyesLandOnTheTarget) {
    TrackedRig& rig = *stage.Add(R"({"template": "Player/DefaultPlayerCamera"})").GetComponent<TrackedRig>();
    stage.Add(R"({"name": "Spectator", "SceneCamera": {"cameraType": "Spectator"}})");
    stage.Step();
    // Moves the head away from the root of the rig. Without this shift, a node that merely put the
    // root on the target would pass as well.
    SimulatedDevices::Get().state.head.position.x += 0.3f;
    stage.Step();
    const Vec3 eyeFromRoot = rig.centerEyeAnchor->Position() - rig.Position();
    ASSERT_GT(Length(eyeFromRoot), 0.2f);

    Start(R"({"SetCameraPosition": {"targetTransform": "$spot", "resetOrientation": false, "syncSpectator": true}})",
          1);
    EXPECT_FALSE(flow->IsRunning());
    const Object& spot = *flow->GetObject().Find("Spot");
    EXPECT_THAT(rig.Position(), IsNear(spot.Position() - eyeFromRoot)) << "the shift is made before the turn";
    EXPECT_NEAR(Angle(rig.Rotation(), spot.Rotation()), 0.0f, 0.01f);
    const Object& spectator = *Scenes::FindObject("Spectator");
    EXPECT_THAT(spectator.Position(), IsNear(spot.Position()));

    Start(R"({"SetCameraPosition": {"targetTransform": "/Spot", "targetCamera": "Spectator"}})", 1);
    EXPECT_FALSE(flow->IsRunning()) << "the spectator's camera is only placed";

    // Without a target or a camera the node tries again each pass, and says so each time.
    Start(R"({"SetCameraPosition": {"targetTransform": "$none"}})");
    // The start made one pass and this step makes another, which gives the two messages counted
    // below.
    stage.Step();
    EXPECT_TRUE(flow->IsRunning());
    EXPECT_EQ(stage.log.Count("[SetCameraPosition] Error - missing target transform on Level"), 2);
    Start(R"({"SetCameraPosition": {"targetTransform": "/Spot", "targetCamera": "Alt1"}})");
    EXPECT_EQ(stage.log.Count("[SetCameraPosition] Error - invalid targetCamera on Level"), 1);
}

TEST_F(CameraNodes, TheEyeHeightIsTheTrimmedMeanOfOneRunsSamplesAndNeverBelowTheLeast) {
    Start(R"({"QueryCameraHeight": {"centerEyeAnchor": "/Eye", "playerHeightVariable": "$height"}})");
    EXPECT_NEAR(RunToEnd(), 2.0f, 0.05f);
    EXPECT_NEAR(Var("height"), 1.9f, 1e-4f);
    // One at once, then one on the first frame past each third of a second.
    EXPECT_EQ(stage.log.Count("[QueryCameraHeight] Sample height = 1.90"), 6);
    EXPECT_EQ(stage.log.Count("[QueryCameraHeight] PLAYER HEIGHT = 1.9"), 1);

    // Each run of the same node measures afresh, and a seated player still counts as 1.78 m tall.
    for (const auto [eye, height] : {std::pair{1.8f, 1.8f}, {1.2f, 1.78f}}) {
        Eye().SetPosition({0, eye, 0});
        // Runs the same node again, so samples kept from the run before would show: six of 1.9 and
        // six of 1.8 would average 1.85 instead of 1.8. An eye at 1.2 is raised to the least
        // height of 1.78.
        flow->RestartActions();
        RunToEnd();
        EXPECT_NEAR(Var("height"), height, 1e-4f) << eye;
    }

    // The highest and the lowest are dropped only from three samples on.
    Start(R"({"QueryCameraHeight": {"centerEyeAnchor": "/Eye", "playerHeightVariable": "$height",
                                    "floorHeight": 0.5, "minimumHeight": 0, "sampleTimeSecs": 0,
                                    "throwOutHighestAndLowest": true}})",
          1);
    EXPECT_NEAR(Var("height"), 1.4f, 1e-4f) << "on its second run";

    Start(R"({"QueryCameraHeight": {"centerEyeAnchor": "/Eye", "playerHeightVariable": "$height", "numSamples": 0,
                                    "throwOutHighestAndLowest": true, "minimumHeight": 0}})");
    // The eye goes round the heights 1.1, 1.2, 1.3, 1.4 and 1.0 while the node samples, so the
    // mean lies near 1.2. The first sample can still be the 1.9 of a new eye, which is dropped as
    // the highest. The minimum of 0 keeps the result from being raised to 1.78.
    int step = 0;
    stage.RunUntil([&] {
        Eye().SetPosition({0, 1.0f + 0.1f * float(++step % 5), 0});
        return !flow->IsRunning();
    });
    EXPECT_GT(Var("height"), 1.1f);
    EXPECT_LT(Var("height"), 1.5f);
}

TEST_F(CameraNodes, AvatarHeightsAreSampledOverTheTimeEvenWithNobodyToMeasure) {
    Start(R"({"QueryCameraHeight.SampleAvatarHeights": {"sampleTimeSecs": 0.5, "numSamples": 0}})");
    EXPECT_NEAR(RunToEnd(), 0.5f, 0.03f);
}

TEST_F(CameraNodes, HeightQueriesWithoutAnEyeOrAVariableFailEachPass) {
    for (const char* fields :
         {R"("playerHeightVariable": "$height")", R"("centerEyeAnchor": "/Eye", "playerHeightVariable": "$")"}) {
        Start(std::string(R"({"QueryCameraHeight": {)") + fields + "}}");
        stage.Step();
        EXPECT_TRUE(flow->IsRunning()) << fields;
        // The object stays on the stage, so without the stop this flow would go on logging in
        // later steps. Two set-ups with two passes each then give exactly 4 messages, and the
        // count is still 4 after the longer run below.
        flow->StopActions();
    }
    EXPECT_EQ(stage.log.Count("[QueryCameraHeight] Error - invalid set up"), 4);

    // A result that names no variable at all is the node's own constant: nothing reads it, but it is no error.
    Start(R"({"QueryCameraHeight": {"centerEyeAnchor": "/Eye"}})");
    EXPECT_NEAR(RunToEnd(), 2.0f, 0.05f);
    EXPECT_EQ(stage.log.Count("[QueryCameraHeight] Error - invalid set up"), 4);
    EXPECT_EQ(stage.log.Count("[QueryCameraHeight] PLAYER HEIGHT = 1.9"), 1);
}

TEST_F(CameraNodes, TheEyeHeightStaysCurrentInMetresAndFeetWhileTheFlowGoesOn) {
    TrackedRig& rig = *stage.Add(R"({"template": "Player/DefaultPlayerCamera"})").GetComponent<TrackedRig>();
    stage.Step();
    // Lifts or lowers the whole rig by what is lacking, so that the eyes are at 1.7 m whatever
    // height the simulated head has.
    rig.GetObject().SetPosition(rig.Position() + kUp * (1.7f - rig.centerEyeAnchor->Position().y));
    stage.Step();
    ASSERT_NEAR(rig.centerEyeAnchor->Position().y, 1.7f, 1e-4f);
    Start(R"({"GetEyeHeight": {"heightInMeters": "$metres", "heightInFeet": "$feet"}},
             {"SetVar<text>": {"variable": "$way", "variableValue": "on"}})");
    EXPECT_NEAR(Var("metres"), 1.7f, 1e-4f);
    // The factor is 3.28 feet to the metre: 1.7 * 3.28 = 5.576. With 3.28084 the result would be
    // 5.5774, outside the tolerance.
    EXPECT_NEAR(Var("feet"), 5.576f, 1e-3f);

    rig.GetObject().SetPosition(rig.Position() + kUp * 0.1f);
    stage.Step(2);
    EXPECT_NEAR(Var("metres"), 1.8f, 1e-3f);
    EXPECT_TRUE(flow->IsRunning());
    EXPECT_EQ(Way(), "") << "it never completes";
}

TEST_F(CameraNodes, PosesAreValidOnlyWhenTrackedAndTheBranchNeedsTwoLinks) {
    DeviceState& devices = SimulatedDevices::Get().state;
    devices[Controller::Right].orientationTracked = false;
    stage.Step();
    // The node text is left open at the end for Branches to close. Without a device the headset is
    // checked. The right controller fails although only its orientation is lost, so a valid pose
    // needs more than a tracked position.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"CheckPoseIsValid": {})", "success"},
        {R"({"CheckPoseIsValid": {"device": "LeftController"})", "success"},
        {R"({"CheckPoseIsValid": {"device": "RightController"})", "failure"},
        {R"({"IsOmbrelActive": {})", "failure"},
    };
    for (const auto& [node, way] : cases) {
        Start(Branches(node));
        EXPECT_EQ(Way(), way) << node;
    }
    devices.tracked = false;
    stage.Step();
    Start(Branches(R"({"CheckPoseIsValid": {})"));
    EXPECT_EQ(Way(), "failure") << "a headset that has lost its position";

    Start(R"({"IsOmbrelActive": {}}, "Nop")");
    EXPECT_EQ(stage.log.Count("] Node requires multiple connections!  Please fix.  Execution stopping!"), 1);
    Start(R"({"CheckPoseIsValid": {}}, "WaitOneFrame")", 1);
    EXPECT_FALSE(flow->IsRunning()) << "one link is followed by none";
}

TEST_F(CameraNodes, AFadeOutAndInTakeThePictureAndTheVolumeDownAndBackUp) {
    stage.Add(R"({"template": "Player/DefaultPlayerCamera"})");
    stage.Step();
    ASSERT_EQ(ScreenFader::GetMaxAlpha(), 1.0f) << "the view starts dark";
    // Brings the view from dark to clear first, so that the fade out below starts from a known
    // picture and full volume.
    Start(R"({"FadeIn": {"fadeTime": 0.25}})");
    RunToEnd();
    stage.Step();
    ASSERT_EQ(ScreenFader::GetMaxAlpha(), 0.0f);
    ASSERT_EQ(Audio::MasterVolume(), 1.0f);

    Start(R"({"FadeOut": {"fadeTime": 0.5}})");
    EXPECT_NEAR(RunToEnd(), 0.5f, 0.03f);
    stage.Step();
    EXPECT_EQ(ScreenFader::GetMaxAlpha(), 1.0f);
    EXPECT_EQ(Audio::MasterVolume(), 0.0f);

    Start(R"({"FadeIn": {}})");
    // The default fade lasts 0.75 s.
    EXPECT_NEAR(RunToEnd(), 0.75f, 0.03f);
    stage.Step();
    EXPECT_EQ(ScreenFader::GetMaxAlpha(), 0.0f);
    EXPECT_EQ(Audio::MasterVolume(), 1.0f);

    std::vector<float> flashes;
    // The node announces the flash through this event, once and with its own time, and holds the
    // flow for that time.
    GameManager::OnFlashScreen.Subscribe(&stage, [&](Color, float secs) { flashes.push_back(secs); });
    Start(R"({"FlashScreen": {"flashTime": 0.25}})");
    EXPECT_NEAR(RunToEnd(), 0.25f, 0.03f);
    EXPECT_EQ(flashes, std::vector<float>{0.25f});
}

// In slow motion the flow reads real time, so a wait set on game time would be over before it began.
TEST_F(CameraNodes, InSlowMotionAFadeAndAFlashLastTheirTime) {
    stage.Add(R"({"template": "Player/DefaultPlayerCamera"})");
    stage.Step();
    Time::SetScale(0.5f);
    Tweens::SetUsesRealTime(true);
    // Lets the real clock get more than half a second ahead of the game clock. An end set at game
    // time + 0.5 would then already be past on the real clock, and the node would finish at once.
    stage.Run(1.0f);
    ASSERT_GT(Time::Real() - Time::Now(), 0.5f);

    for (const char* node : {R"({"FadeOut": {"fadeTime": 0.5}})", R"({"FlashScreen": {"flashTime": 0.5}})"}) {
        Start(node);
        // Real time is read directly, because at half speed RunToEnd would give about 0.25 for a
        // fade of 0.5 s.
        const float start = Time::Real();
        EXPECT_TRUE(stage.RunUntil([&] { return !flow->IsRunning(); }));
        EXPECT_NEAR(Time::Real() - start, 0.5f, 0.05f) << node;
    }
    // Both settings are global and not part of the stage object, so the test puts them back
    // itself.
    Time::SetScale(1.0f);
    Tweens::SetUsesRealTime(false);
}

TEST_F(CameraNodes, WithoutAnAvatarTheCameraNodesDoWhatTheyCanAndComplete) {
    stage.Add(R"({"name": "__StartUp__"})");
    stage.Add(R"({"name": "Loading", "SceneCamera": {"cameraType": "Loading"}})");
    // Alt2 and Alt3 name cameras that the test does not add, and there is no avatar to fade. None
    // of these nodes may hold the flow, which has to be through the whole list after one further
    // pass.
    Start(R"({"SwitchCamera": {"cameraType": "Alt2"}}, "ResetOrientation", "EndSplashScreen",
             {"DisableMainCamera": {"cameraType": "Loading"}}, {"DisableMainCamera": {"cameraType": "Alt3"}},
             {"OmbrelFade": {"fadeMode": "FadeOut"}})",
          1);
    EXPECT_FALSE(flow->IsRunning());
    EXPECT_FALSE(Scenes::FindObject("Loading"));
    // The search takes in inactive objects, so the start-up object must be gone and not just
    // switched off.
    EXPECT_FALSE(Scenes::FindObject("__StartUp__", Inactive::Include));
}

}  // namespace
}  // namespace qh
