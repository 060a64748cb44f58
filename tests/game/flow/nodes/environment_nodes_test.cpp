/*
 * Runs the nodes that change light, fog, flares, focus, clip planes and the hour, and checks the
 * values they leave behind. The first group shares one parameterised test, which checks that the
 * wanted state is absent, runs the node to its end and checks that the state is there. The picture
 * tests begin without a camera and call AddCamera when they need one, which lets them cover the
 * failures too. Blends are checked halfway and after their end, so the run times fit the tween
 * times.
 */
#include "engine/render/components/camera.h"
#include "engine/render/components/lighting.h"
#include "engine/render/effects/image_effects.h"
#include "game/flow/action_flow.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/presentation/light/time_of_day.h"
#include "game/presentation/screen/screen_fader.h"
#include "support/stage.h"

namespace qh {
namespace {

// One case of the test below. The predicate is called twice, before the node runs and after, so it
// must read the live state anew.
struct Change {
    std::string_view name;
    std::string node;
    std::function<bool()> done;  ///< the change has been made
};

// Compares red, green and blue to a thousandth, which absorbs rounding at the end of a blend.
// Alpha is left out.
bool Near(Color a, Color b) {
    return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f;
}

// GoogleTest finds this by argument lookup and prints the case's name instead of the bytes of the
// struct.
void PrintTo(const Change& change, std::ostream* out) {
    *out << change.name;
}

/// Each node changes what the whole scene is lit and fogged by, on this client, and at its end holds its targets.
class AnEnvironmentNode : public testing::TestWithParam<Change> {
protected:
    Stage stage;
};

TEST_P(AnEnvironmentNode, LeavesTheSceneAsItAsks) {
    // The settings are reached through a global accessor, so fog and ambient light get known
    // values first and do not depend on what ran earlier.
    RenderSettings& settings = RenderSettings::Get();
    settings.fog = true;
    settings.fogColor = kGray;
    settings.fogDensity = 0.2f;
    settings.fogStart = 25.0f;
    settings.fogEnd = 400.0f;
    settings.SetAmbientLight(kBlack);
    // Without this, a node that does nothing would pass whenever the scene already looked as
    // asked.
    ASSERT_FALSE(GetParam().done());

    Ref<ActionFlow> flow =
        stage.Add<ActionFlow>(R"({"name": "Level", "ActionFlow": {"nodes": [)" + GetParam().node + "]}}");
    flow->StartActions();
    // The longest blend among the cases takes 0.5 s, so 2 s is ample. The tenth of a second after
    // it shows that the values hold once the flow has ended.
    EXPECT_TRUE(stage.RunUntil([&] { return !flow->IsRunning(); }, 2.0f));
    stage.Run(0.1f);
    EXPECT_TRUE(GetParam().done());
}

// The predicates capture nothing and read the global state when called. The flares case looks at
// two places, the render settings and the fader's default strength, and both must be 0.
INSTANTIATE_TEST_SUITE_P(
    Nodes, AnEnvironmentNode,
    testing::Values(
        Change{"ambient", R"({"ChangeAmbientColor": {"ambientColor": [0.2, 0.4, 0.6, 1], "tweenTime": 0.5}})",
               [] { return Near(RenderSettings::Get().ambientAbove, Color(0.2f, 0.4f, 0.6f, 1.0f)); }},
        Change{"fog",
               R"({"ChangeFogSettings": {"fogColor": [1, 0, 0, 1], "fogDensity": 0.05, "fogStartDistance": 5,
                   "fogEndDistance": 50, "tweenTime": 0.5}})",
               [] {
                   // The density is held to a finer tolerance than the distances, as the target
                   // itself is just 0.05.
                   const RenderSettings& s = RenderSettings::Get();
                   return Near(s.fogColor, Color(1.0f, 0.0f, 0.0f, 1.0f)) && std::abs(s.fogDensity - 0.05f) < 1e-4f &&
                          std::abs(s.fogStart - 5.0f) < 1e-3f && std::abs(s.fogEnd - 50.0f) < 1e-3f;
               }},
        Change{"no fog", R"({"EnableFog": {"enabled": false}})", [] { return !RenderSettings::Get().fog; }},
        Change{"no flares", R"({"EnableFlares": {"enable": false}})",
               [] { return RenderSettings::Get().flareStrength == 0.0f && ScreenFader::defaultFlareStrength == 0.0f; }},
        Change{"lights", R"({"SetPixelLightCount": {"pixelLightCount": 4}})",
               [] { return RenderSettings::Get().pixelLightCount == 4; }}),
    [](const testing::TestParamInfo<Change>& info) {
        // GoogleTest allows no spaces in test names, so "no fog" becomes "no_fog".
        std::string name(info.param.name);
        std::ranges::replace(name, ' ', '_');
        return name;
    });

}  // namespace
}  // namespace qh

namespace qh {
namespace {

/// The main camera with its colour grading and depth of field, as a level that changes them sets it up.
class APictureNode : public testing::Test {
protected:
    // Runs for a fixed time and not to the flow's end, so the flow may still be going when it is
    // returned. The callers check that themselves.
    Ref<ActionFlow> Run(const std::string& node, float secs) {
        Ref<ActionFlow> flow = stage.Add<ActionFlow>(R"({"name": "Level", "ActionFlow": {"nodes": [)" + node + "]}}");
        flow->StartActions();
        stage.Run(secs);
        return flow;
    }
    void AddCamera() {
        // The lookup effect is added without a table, which is what the missing texture case
        // needs. The focus starts at 10, away from every distance the nodes set.
        stage.Add(R"({"template": "Player/DefaultPlayerCamera", "overrides": {
            "TrackingSpace/CenterEyeAnchor": {"ColorLookup": {}, "DepthOfField": {"focusDistance": 10}}}})");
        stage.Step();
    }

    Stage stage;
};

TEST_F(APictureNode, MovesTheFocusFromStartToEndAndKeepsTheRestOfTheDepthOfField) {
    AddCamera();
    DepthOfField& depth = *CameraTracker::main()->GetComponent<DepthOfField>();
    // The node does not mention blur, so this odd value must come through unchanged.
    depth.blur = 0.01f;
    const Ref<ActionFlow> flow = Run(R"({"ModifyDof": {"enableDof": true, "dofFocusDistanceStart": 2,
        "dofFocusDistanceEnd": 8, "tweenTime": 1, "tweenType": "linear"}})",
                                     0.5f);
    // A linear blend from 2 to 8 in 1 s stands at 2 + 6 * 0.5 = 5 after half a second. At 6 units
    // a second the tolerance of 0.3 allows for 0.05 s of frame timing.
    EXPECT_NEAR(depth.focusDistance, 5.0f, 0.3f) << "halfway";
    EXPECT_TRUE(flow->IsRunning());
    stage.Run(0.7f);
    EXPECT_FALSE(flow->IsRunning());
    EXPECT_FLOAT_EQ(depth.focusDistance, 8.0f);
    EXPECT_TRUE(depth.IsEnabled());
    EXPECT_FLOAT_EQ(depth.blur, 0.01f);

    // When switching off, the start distance 3 is set at once and the end distance 9 is never
    // approached.
    Run(R"({"ModifyDof": {"enableDof": false, "dofFocusDistanceStart": 3, "dofFocusDistanceEnd": 9, "tweenTime": 0.2}})",
        0.5f);
    EXPECT_FALSE(depth.IsEnabled()) << "switched off at the start distance, with no blend";
    EXPECT_FLOAT_EQ(depth.focusDistance, 3.0f);
}

TEST_F(APictureNode, FailsAndSaysWhyWithoutTheEffectsOrTheTable) {
    // There is no camera yet, so both nodes fail on the missing effects. With the camera added,
    // the same ModifyLut gets further and fails on the missing table.
    Run(R"({"ModifyDof": {"enableDof": true, "dofFocusDistanceStart": 2, "dofFocusDistanceEnd": 8}})", 0.1f);
    EXPECT_TRUE(stage.log.Contains("[ModifyDof] failed to find postprocessing or postprocessing profile"));
    Run(R"({"ModifyLut": {"enableLut": true, "lutContributionStart": 0, "lutContributionEnd": 1}})", 0.1f);
    EXPECT_TRUE(stage.log.Contains("[ModifyLut] failed to find postprocessing or postprocessing profile"));
    AddCamera();
    Run(R"({"ModifyLut": {"enableLut": true, "lutContributionStart": 0, "lutContributionEnd": 1}})", 0.1f);
    EXPECT_TRUE(stage.log.Contains("[ModifyLut] null lut texture"));
    EXPECT_FALSE(stage.log.Contains("[ModifyDof] profile must have a valid depth of field model"));
}

TEST_F(APictureNode, SetsTheClipPlanesOnlyOnceThereIsACameraRigAndTriesAgainUntilThen) {
    const char* clip = R"({"SetClipPlanes": {"nearClipPlane": 0.3, "farClipPlane": 500}})";
    const Ref<ActionFlow> early = Run(clip, 0.1f);
    EXPECT_TRUE(early->IsRunning());
    // Two or more messages within a tenth of a second show that the node is tried again and does
    // not give up.
    EXPECT_GE(stage.log.Count("[SetClipPlanes] Error missing the CameraTracker component on the camera rig!"), 2);
    // AddCamera steps the stage once itself; the step after it gives the waiting node a pass with
    // the camera surely in place.
    AddCamera();
    stage.Step();
    EXPECT_FALSE(early->IsRunning()) << "the same node, on a later pass";
    EXPECT_FLOAT_EQ(CameraTracker::main()->nearClip, 0.3f);
    EXPECT_FLOAT_EQ(CameraTracker::main()->farClip, 500.0f);
}

TEST(DayCycleNodes, TheHourBlendsStraightToItsTargetNeverAcrossMidnightAndThenHolds) {
    Stage stage;
    const TimeOfDay& day = stage.Add<TimeOfDay>(R"({"TimeOfDay": {}})");
    // Updates are switched off first, so that the blend alone moves the hour. From 23 to 1 it
    // falls by 22 hours in 1 s and stands at 23 - 11 = 12 halfway; the short way over midnight
    // would be at 0 there.
    const Ref<ActionFlow> flow = stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [
        {"EnableTimeOfDay": {"enable": false}}, {"SetTimeOfDay": {"currentTime": 23}},
        {"LerpTimeOfDay": {"toTime": 1, "tweenTime": 1, "tweenType": "linear"}}]}})");
    flow->StartActions();
    stage.Run(0.5f);
    EXPECT_NEAR(day.GetTimeOfDay(), 12.0f, 0.5f) << "back through the day";
    EXPECT_TRUE(flow->IsRunning());
    stage.Run(0.6f);
    EXPECT_FALSE(flow->IsRunning());
    EXPECT_FLOAT_EQ(day.GetTimeOfDay(), 1.0f);
    stage.Run(1.0f);
    EXPECT_FLOAT_EQ(day.GetTimeOfDay(), 1.0f) << "with updates off the clock stands";
}

}  // namespace
}  // namespace qh
