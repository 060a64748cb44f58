/*
 * Checks a gauge that turns a value within a range into a number of lit segments, and a two-state
 * button whose label and child object follow its state. The button is observed through its
 * content: the activated and deactivated flows enable and disable the child On, so that child
 * shows which flow ran last.
 */
#include "game/ui/ui_radial_button.h"

#include "engine/render/text/text_mesh.h"
#include "game/flow/action_flow.h"
#include "game/ui/ui_radial_gauge.h"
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
    // Half of 100 lights 25 of the 50 segments, and a part segment counts as a whole one: 49.1
    // gives 24.55 and shows 25, 1 gives 0.5 and shows 1. Values past the maximum stop at 50, and
    // an empty range shows none.
    for (const Case& c : {Case{0, 100, 50, 25}, Case{0, 100, 49.1f, 25}, Case{0, 100, 100, 50}, Case{0, 100, 150, 50},
                          Case{0, 100, 0, 0}, Case{20, 20, 20, 0}, Case{0, 100, 1, 1}}) {
        gauge.SetMinValue(c.min);
        gauge.SetMaxValue(c.max);
        gauge.SetCurrentValue(c.value);
        EXPECT_EQ(gauge.ShownSegments(), c.quads) << c.value << " of " << c.min << ".." << c.max;
    }
}

constexpr std::string_view kButton = R"({"template": "UI/HoldButton",
    "ActionFlow#activated": {"actionName": "activated", "nodes": [{"EnableObject": {"actionTarget": "On"}}]},
    "ActionFlow#deactivated": {"actionName": "deactivated", "nodes": [{"DisableObject": {"actionTarget": "On"}}]},
    "children": [{"name": "On", "active": false}]})";

TEST(RadialButton, SwitchesSilentlyAndOnlyWhenItDiffers) {
    Stage stage;
    UIRadialButton& button = stage.Add<UIRadialButton>(kButton);
    Object& on = *button.GetObject().Find("On");
    const auto text = [&] { return button.GetObject().Find("button_text")->GetComponent<TextMesh>()->Text(); };
    EXPECT_EQ(text(), "JOIN");
    button.SetActive(false);
    EXPECT_FALSE(button.IsActive() || on.IsActiveSelf()) << "an off button stays as it is";
    button.SetActive(true);
    EXPECT_TRUE(button.IsActive() && on.IsActiveSelf()) << "the activated flow ran";
    EXPECT_EQ(text(), "READY");
    button.ToggleButton(false);
    EXPECT_FALSE(button.IsActive() || on.IsActiveSelf());
    EXPECT_EQ(text(), "JOIN");

    // The button is off here, so the same call now has to switch it on. Only the activated flow
    // runs, which is why On stays enabled after the reset.
    button.resetOnActivate = true;
    button.ToggleButton(false);
    EXPECT_TRUE(on.IsActiveSelf()) << "a one-shot button runs its flow";
    EXPECT_FALSE(button.IsActive()) << "and is off again at once";
}

}  // namespace
}  // namespace qh
