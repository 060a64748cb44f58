/*
 * Runs small developer components on a stage and checks them by simulated time, log messages,
 * drawn pixels and queued haptics. Each test builds its own stage from JSON and moves it on where
 * a component reacts to passing frames. Renderer, key and haptics state is reached through static
 * calls and not through the stage, so tests that use it start, stop, reset or clear it themselves.
 */
#include "engine/animation/ragdoll/ragdoll_controller.h"
#include "engine/audio/audio_source.h"
#include "engine/graph/blackboard.h"
#include "engine/render/components/camera.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "engine/window/keys.h"
#include "engine/xr/haptics.h"
#include "game/presentation/debug/test_scripts.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

using enum Controller;

TEST(DeveloperScripts, TheBirdFallsLimpAndComesBackWhereItStarted) {
    Stage stage;
    BirdTest& bird = stage.Add<BirdTest>(R"({"position": [0, 1, 0], "template": "Humanoid/MuscleRagdoll",
        "BirdTest": {"ragdoll": "Physical", "velocity": [0, 0, 2]}})");
    RagdollController& ragdoll = *bird.ragdoll;
    stage.Run(0.5f);
    EXPECT_THAT(ragdoll.targetRoot->Position(), IsNear({0, 1, 1}, 0.05f)) << "the skeleton flies on";

    bird.Kill();
    EXPECT_EQ(ragdoll.pinWeight, 0.0f);
    stage.Run(1.1f);
    EXPECT_EQ(ragdoll.life, RagdollLife::Dead);
    // The second Kill() comes 1.1 s after the first. The bird is back between 3.1 and 4.1 s after
    // the first one; a sequence started over would have kept it dead until past 4.2 s.
    bird.Kill();
    stage.Run(2.0f);
    EXPECT_EQ(ragdoll.life, RagdollLife::Dead) << "killing the dead does not start over";
    stage.Run(1.0f);
    EXPECT_EQ(ragdoll.life, RagdollLife::Alive);
    EXPECT_EQ(ragdoll.pinWeight, 1.0f);
    // At 2 m/s the tolerance of 0.25 m leaves room for about an eighth of a second of new flight.
    EXPECT_THAT(ragdoll.targetRoot->Position(), IsNear({0, 1, 0}, 0.25f)) << "back where it started, flying on";
    stage.ExpectFaults(0);
}

TEST(DeveloperScripts, BonesShowTheirChildrenAndAxes) {
    Stage stage;
    const BoneDebug& bones = stage.Add<BoneDebug>(R"({"BoneDebug": {"color": "#ffff00", "length": 0.1},
        "children": [{"name": "Upper", "position": [0, 1, 0], "children": [{"name": "Lower", "position": [0, 0, 1]}]}]})");
    // A bone's line to its child comes before the child's own lines, and its axes come after them,
    // so the root opens the list and also closes it.
    const std::vector<BoneDebug::Line> lines = bones.Lines();
    ASSERT_EQ(lines.size(), 2u + 3 * 3) << "a line to each child, and three axes for each bone";
    EXPECT_EQ(lines[0].to, Vec3(0, 1, 0));
    EXPECT_EQ(lines[1].from, Vec3(0, 1, 0));
    EXPECT_EQ(lines[1].to, Vec3(0, 1, 1));
    EXPECT_EQ(lines[1].color, (Color{1, 1, 0, 1}));
    EXPECT_EQ(lines[2].to, Vec3(0.1f, 1, 1)) << "the lower bone's right axis, in red";
    EXPECT_EQ(lines[2].color, kRed);
    EXPECT_EQ(lines.back().to, Vec3(0, 0, 0.1f)) << "the root's own forward axis comes last";

    ASSERT_TRUE(Render::StartOffScreen());
    stage.Add(R"({"position": [0, 1, -2], "Camera": {}})");
    Render::Capture(64, 36);
    // The eleven lines share a single draw.
    EXPECT_EQ(Render::LastStats().drawCalls, 1);
    Render::Stop();
}

TEST(DeveloperScripts, APrefabScriptNeedsItsChildOnItsBlackboard) {
    Stage stage;
    stage.Add(R"({"name": "Good", "Blackboard": {"variables": {"Object": {"childTransform": "Child"}}},
        "TestPrefabScript": {"blackboard": "."}, "children": [{"name": "Child"}]})");
    stage.Step();
    EXPECT_TRUE(stage.log.Contains("child transform reference is good"));
    EXPECT_FALSE(stage.log.Contains("faild to find attached child transform"));
    // The ".." names a real object, Outer, but it is the parent and not a child, so the reference
    // is set and still refused.
    stage.Add(
        R"({"name": "Outer", "children": [{"name": "Bad", "Blackboard": {"variables": {"Object": {"childTransform": ".."}}},
        "TestPrefabScript": {"blackboard": "."}}]})");
    stage.Step();
    EXPECT_TRUE(stage.log.Contains("faild to find attached child transform"));
}

TEST(DeveloperScripts, AClickOnTheColliderPlaysItsSound) {
    Stage stage;
    stage.Add(R"({"tag": "MainCamera", "Camera": {}})");
    AudioSource& sound = stage.Add<AudioSource>(R"({"position": [0, 0, 5], "BoxCollider": {"size": [1, 1, 1]},
        "SpatialAudioSource": {}, "AudioSource": {"clip": "haptics/knock"}, "ClickAndPlay": {}})");
    EXPECT_FALSE(sound.GetComponent<SpatialAudioSource>()->reflections);
    // Coordinates are pixels in a 200 by 100 window, so (100, 50) is the middle, straight ahead of
    // the camera and onto the box at z = 5. Keys::Reset() clears the press, so that the next call
    // counts as a new one.
    const auto click = [&](Vec2 at) {
        DeskInput input;
        input.windowSize = {200, 100};
        input.cursor = at;
        input.Press(KeyCode::MouseLeft);
        Keys::Feed(input);
        stage.Step();
        Keys::Reset();
    };
    click({20, 90});
    EXPECT_TRUE(stage.log.Contains("button down"));
    EXPECT_FALSE(stage.log.Contains("HIT"));
    EXPECT_FALSE(sound.IsPlaying());
    click({100, 50});
    EXPECT_TRUE(stage.log.Contains("HIT"));
    EXPECT_TRUE(sound.IsPlaying());
}

TEST(DeveloperScripts, AnImageEffectInvertsThePicture) {
    ASSERT_TRUE(Render::StartOffScreen());
    Stage stage;
    stage.Add(R"({"Camera": {"clear": "Color", "backgroundColor": "#000000"},
        "PostFXTestBehaviour": {"invertColorMaterial": "Screen/InvertColor"}})");
    // Alpha is set to 1 on the pixel read so that the comparison is about colour alone.
    EXPECT_EQ(Render::Capture(32, 18).GetPixel(16, 9).WithAlpha(1.0f), kWhite);
    Render::Stop();
}

TEST(DeveloperScripts, EachFaceButtonVibratesItsOwnController) {
    Stage stage;
    Player player;
    stage.Add(R"({"HapticsTester": {"buttonA_Clip": "haptics/knock", "buttonY_Clip": "haptics/double"}})");
    const std::vector<std::tuple<Controller, Button, Controller>> presses{{Right, Button::One, Right},
                                                                          {Left, Button::Two, Left}};
    for (const auto& [hand, button, buzzing] : presses) {
        // Clips queued in an earlier round would make the other hand look busy, so both queues
        // start empty.
        Haptics::Clear(Left);
        Haptics::Clear(Right);
        player.Press(hand, button);
        EXPECT_FALSE(Haptics::Pending(buzzing).empty());
        EXPECT_TRUE(Haptics::Pending(buzzing == Left ? Right : Left).empty());
    }
    // Two on the left hand does have a clip, so a mix-up of hands would be caught here.
    Haptics::Clear(Right);
    player.Press(Right, Button::Two);
    EXPECT_TRUE(Haptics::Pending(Right).empty()) << "B has no clip";
}

TEST(DeveloperScripts, AnAnimationButtonPlaysForwardsThenBackwardsAndIgnoresPressesMeanwhile) {
    Stage stage;
    Player player;
    const std::string slide =
        R"({"name": "Slide", "length": 1, "keys": [{"time": 0}, {"time": 1, "pose": {"Drawer": {"position": [0, 0, 1]}}}]})";
    PlayAnimButton& button = stage.Add<PlayAnimButton>(fmt::format(
        R"({{"PlayAnimButton": {{"animClip": {0}}}, "ClipPlayer": {{"clips": [{0}]}}, "children": [{{"name": "Drawer"}}]}})",
        slide));
    const Ref<Object> drawer = button.GetObject().Find("Drawer");
    player.Press(Left, Button::Start);
    EXPECT_TRUE(button.IsAnimating());
    stage.Run(0.5f);
    player.Press(Left, Button::Start);
    EXPECT_EQ(button.Direction(), 1.0f) << "a press in mid-play changes nothing";
    // Together 0.5 s and 0.7 s exceed the clip's length of 1 s, so it has ended. Had the second
    // press restarted it, it would still be animating.
    stage.Run(0.7f);
    EXPECT_FALSE(button.IsAnimating());
    EXPECT_THAT(drawer->LocalPosition(), IsNear({0, 0, 1}, 0.01f));
    // The direction turns when the clip ends, not at the next press.
    EXPECT_EQ(button.Direction(), -1.0f);

    player.Press(Left, Button::Start);
    stage.Run(0.5f);
    EXPECT_LT(drawer->LocalPosition().z, 0.7f) << "on its way back";
    stage.Run(0.7f);
    EXPECT_THAT(drawer->LocalPosition(), IsNear({0, 0, 0}, 0.01f));
}

TEST(DeveloperScripts, TheGestureReadoutShowsTheHandsWindow) {
    Stage stage;
    Object& rig = stage.Add(R"({"template": "Player/DefaultPlayerCamera"})");
    Object& readout = stage.Add(R"({"name": "Readout", "DebugHandGestureUI": {}, "children": [
        {"name": "right_avgvel", "TextMesh": {}}, {"name": "left_avgvel", "TextMesh": {}},
        {"name": "framesKept", "TextMesh": {}}]})");
    readout.SetParent(&rig);
    // The text is filled in as the stage runs, so the test waits for it instead of counting steps.
    ASSERT_TRUE(stage.RunUntil(
        [&] { return readout.Find("framesKept")->GetComponent<TextMesh>()->Text().starts_with("sum delta: "); }));
    // The first number may be written with an exponent, as in 1e-05, but "nan" or "inf" would not
    // match.
    EXPECT_THAT(std::string(readout.Find("framesKept")->GetComponent<TextMesh>()->Text()),
                testing::MatchesRegex("sum delta: [0-9.e-]+, frames: [0-9]+"));
    EXPECT_TRUE(readout.Find("left_avgvel")->GetComponent<TextMesh>()->Text().starts_with("("));
}

}  // namespace
}  // namespace qh
