/*
 * Checks the ring gauge and the hold button built around it. The gauge tests turn a value and its
 * range into a number of shown segments, then inspect the mesh of each ring on three boards for
 * its facing, its start and its direction. The button tests use Button to build one whose flows
 * switch a child named "On", which makes visible whether a flow ran. They first switch it by
 * direct calls, then by a simulated laser and trigger, where the gauge's value is the progress of
 * the hold.
 */
#include "game/ui/menus/ui_radial_button.h"

#include "engine/render/assets/mesh.h"
#include "engine/render/components/renderer.h"
#include "engine/render/text/text_mesh.h"
#include "engine/xr/haptics.h"
#include "game/flow/action_flow.h"
#include "game/hands/hand_controller.h"
#include "game/ui/menus/ui_radial_gauge.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

TEST(RadialGauge, ShowsTheSegmentsOfItsShareOfTheRange) {
    Stage stage;
    UIRadialGauge& gauge = stage.Add<UIRadialGauge>(R"({"MeshRenderer": {}, "UIRadialGauge": {"numSegments": 50}})");
    struct Case {
        float min, max, value;
        int quads;
    };
    // Over 0..100, one of the 50 segments stands for 2 units. So 49.1 is 24.55 segments and shows
    // 25, and 1 is half a segment and shows 1. A value of 150 stops at the full 50, and the empty
    // range 20..20 shows nothing, where a plain share would divide by zero.
    for (const Case& c : {Case{0, 100, 50, 25}, Case{0, 100, 49.1f, 25}, Case{0, 100, 100, 50}, Case{0, 100, 150, 50},
                          Case{0, 100, 0, 0}, Case{20, 20, 20, 0}, Case{0, 100, 1, 1}}) {
        gauge.SetMinValue(c.min);
        gauge.SetMaxValue(c.max);
        gauge.SetCurrentValue(c.value);
        EXPECT_EQ(gauge.ShownSegments(), c.quads) << c.value << " of " << c.min << ".." << c.max;
    }
}

/// Every ring of a board, a tenth full, as a player reads the board: standing before it and looking along its forward
/// axis. The ring's faces are drawn, so they wind clockwise on the screen, and it fills clockwise from the top.
TEST(RadialGauge, FacesTheReaderOfEveryBoardAndFillsClockwiseFromTheTop) {
    Stage stage;
    for (const char* board : {"UI/AchievementsBoard", "UI/PlayerLevel", "UI/HoldButton"}) {
        Object& root =
            stage.Add(fmt::format(R"({{"template": "{}", "position": [2, 0, 3], "rotation": [0, 70, 0]}})", board));
        const std::vector<Ref<UIRadialGauge>> rings = root.GetComponentsInChildren<UIRadialGauge>();
        // Without this check, a board that had lost its rings would pass, since the loop below
        // would have nothing to test.
        EXPECT_FALSE(rings.empty()) << board;
        for (const Ref<UIRadialGauge>& ring : rings) {
            ring->SetMinValue(0.0f);
            ring->SetMaxValue(1.0f);
            // A tenth of the ring spans 36 degrees. Filled clockwise from the top, its middle lies
            // about 18 degrees to the right of straight up, so it has a positive part along both
            // the up and the right axis; filled the other way, the right part would be negative.
            ring->SetCurrentValue(0.1f);
            const Object& at = ring->GetObject();
            // The reader looks along the board's forward axis, so the eye is set back from the
            // ring against that axis. The board is turned by 70 degrees, hence the use of its own
            // axes here and below in place of the world's.
            const Vec3 eye = at.Position() - root.Forward() * 1.5f;
            const Mesh& mesh = *ring->GetComponent<MeshRenderer>()->CurrentMesh();
            const Mat4 toWorld = at.WorldMatrix();
            const auto corner = [&](size_t index) {
                return Vec3(toWorld * Vec4(mesh.positions[mesh.indices[index]], 1));
            };
            // Stops the test on an empty mesh, which would skip the winding checks and make the
            // mean below divide by zero.
            ASSERT_GT(mesh.TriangleCount(), 0) << at.Path();
            Vec3 filled;
            for (size_t i = 0; i < mesh.indices.size(); i += 3) {
                const Vec3 a = corner(i), b = corner(i + 1), c = corner(i + 2);
                const Vec3 middle = (a + b + c) / 3.0f;
                // Faces that wind clockwise on the screen are drawn; by the cross product, their normal points back
                // at the eye.
                EXPECT_LT(Dot(Cross(b - a, c - a), middle - eye), 0.0f) << at.Path() << " turns its back to the reader";
                filled += middle;
            }
            // The mean of the triangle centres, taken relative to the ring's own position, is the
            // direction in which the filled part lies.
            filled = filled / float(mesh.TriangleCount()) - at.Position();
            EXPECT_GT(Dot(filled, root.Up()), 0.0f) << at.Path() << " does not begin at the top";
            EXPECT_GT(Dot(filled, root.Right()), 0.0f) << at.Path() << " does not fill clockwise";
        }
    }
}

/// The game's button, placed as given, with flows that switch its child "On".
std::string Button(std::string_view placement) {
    // The placement is pasted in as bare JSON members, without braces of its own; the doubled
    // braces are how fmt writes single ones. "On" starts inactive, so it can become active only
    // once something switches it.
    return fmt::format(R"({{{}, "template": "UI/HoldButton",
        "ActionFlow#activated": {{"actionName": "activated", "nodes": [{{"EnableObject": {{"actionTarget": "On"}}}}]}},
        "ActionFlow#deactivated": {{"actionName": "deactivated", "nodes": [{{"DisableObject": {{"actionTarget": "On"}}}}]}},
        "children": [{{"name": "On", "active": false}}]}})",
                       placement);
}

TEST(RadialButton, SwitchesSilentlyAndOnlyWhenItDiffers) {
    Stage stage;
    UIRadialButton& button = stage.Add<UIRadialButton>(Button(R"("name": "Button")"));
    Object& on = *button.GetObject().Find("On");
    const auto text = [&] { return button.GetObject().Find("button_text")->GetComponent<TextMesh>()->Text(); };
    EXPECT_EQ(text(), "JOIN");
    button.SetActive(false);
    EXPECT_FALSE(button.IsActive() || on.IsActiveSelf()) << "an off button stays as it is";
    button.SetActive(true);
    EXPECT_TRUE(button.IsActive() && on.IsActiveSelf()) << "the activated flow ran";
    EXPECT_EQ(text(), "READY");
    // The argument is not the state asked for: this call turns an active button off, and the same
    // call below runs the activated flow of a button that is off.
    button.ToggleButton(false);
    EXPECT_FALSE(button.IsActive() || on.IsActiveSelf());
    EXPECT_EQ(text(), "JOIN");

    button.resetOnActivate = true;
    button.ToggleButton(false);
    // "On" is still active after the reset, so going back to off does not run the deactivated
    // flow.
    EXPECT_TRUE(on.IsActiveSelf()) << "a one-shot button runs its flow";
    EXPECT_FALSE(button.IsActive()) << "and is off again at once";
}

TEST(RadialButton, FillsWhileTheTriggerIsHeldOnItAndDrainsFiveTimesAsFast) {
    Stage stage;
    AddHands(stage);
    // The box is 1 high and centred at -0.5, which puts its walkable top at height 0.
    stage.Add(
        R"({"name": "Ground", "position": [0, -0.5, 0], "BoxCollider": {"size": [40, 1, 40], "walkable": true}})");
    SpawnBareAvatar(stage);
    HandController::ChangeHandConfiguration(false, true, false, HandController::HandConfigurationChange::Nothing,
                                            HandModelChange::Nothing, "test", true);
    Player player;
    UIRadialButton& button = stage.Add<UIRadialButton>(Button(R"("position": [0, 1.5, 2])"));
    const UIRadialGauge& gauge = *button.GetObject().Find("radial_gauge")->GetComponent<UIRadialGauge>();
    player.Aim(Controller::Right, button.Position());
    player.Wait(0.5f);
    // A reference into the simulated controller's state: assigning to it is the press or the
    // release, and the next frames read it.
    float& trigger = player.State()[Controller::Right].trigger;

    trigger = 1.0f;
    stage.Run(0.6f);
    // The gauge gains 1 per second of holding and loses 5 per second after release. From 0.6, a
    // drain of 0.1 s takes off 0.5 and leaves 0.1; the next 0.03 s could take 0.15, so the value
    // stops at 0.
    EXPECT_NEAR(gauge.CurrentValue(), 0.6f, 0.03f);
    trigger = 0.0f;
    stage.Run(0.1f);
    EXPECT_NEAR(gauge.CurrentValue(), 0.1f, 0.04f);
    stage.Run(0.03f);
    EXPECT_EQ(gauge.CurrentValue(), 0.0f) << "drained in 0.12 s";

    trigger = 1.0f;
    stage.Run(1.1f);
    EXPECT_TRUE(button.IsActive()) << "a full second's hold switches it on";
    stage.Run(0.5f);
    EXPECT_EQ(gauge.CurrentValue(), 0.0f) << "the trigger must be let go before the next hold counts";
    trigger = 0.0f;
    // A single frame with the trigger up is enough to allow the next hold.
    stage.Step();
    trigger = 1.0f;
    stage.Run(1.1f);
    EXPECT_FALSE(button.IsActive());

    trigger = 0.0f;
    // The aim moves while the trigger is up, so the hold that follows begins beside the button and
    // never on it.
    player.Aim(Controller::Right, button.Position() + Vec3(2, 0, 0));
    trigger = 1.0f;
    stage.Run(0.5f);
    EXPECT_EQ(gauge.CurrentValue(), 0.0f) << "not while pointing elsewhere";

    // Turning away from it bumps the hand, and that bump is left to play out.
    trigger = 0.0f;
    player.Aim(Controller::Right, button.Position());
    stage.Run(0.3f);
    TrackedPose& hand = player.State()[Controller::Right].pose;
    hand.rotation = Quat(glm::radians(Vec3(0, 90, 0))) * hand.rotation;
    bool bumped = false;
    // Looks after each frame and stops at the first pending pulse, since a short one might already
    // have played out by the third frame.
    for (int frame = 0; frame < 3 && !bumped; ++frame) {
        stage.Step();
        bumped = !Haptics::Pending(Controller::Right).empty();
    }
    EXPECT_TRUE(bumped);
}

}  // namespace
}  // namespace qh
