/*
 * Renders an object that is looked at off screen and reads single pixels to see its outline or
 * fill. The fixture puts a head with camera and effect at the origin and a blue quad one unit
 * ahead, so the gaze rests on the quad from the start. Tests then move the head or set switches
 * and sample the quad's centre and a point just beside it.
 */
#include "engine/render/render.h"
#include "game/flow/action_flow.h"
#include "game/presentation/effects/item_highlight.h"
#include "support/stage.h"

namespace qh {
namespace {

class Highlights : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Render::StartOffScreen());
        stage.DefineScene("shop", R"([
            {"name": "Rig", "children": [{"name": "CenterEyeAnchor", "tag": "MainCamera", "CameraTracker": {},
              "Camera": {"clear": "Color"}, "ItemHighlightEffect": {"highlightShader": "Hidden/Highlight",
                "blurShader": "Hidden/Blur", "blurSize": 12, "highlightColor": "#ff0000"}}]},
            {"name": "Tin", "position": [0, 0, 1], "ItemHighlight": {"oneTimeGazeActions": "."},
             "ActionFlow": {"nodes": ["WaitOneFrame"]},
             "MeshRenderer": {"mesh": {"quad": [0.4, 0.4], "color": "#0000ff", "glow": 1}}}])");
        stage.Load("shop");
        head = Scenes::FindObject("Rig");
        tin = Scenes::FindObject("Tin")->GetComponent<ItemHighlight>();
        effect = head->GetComponentInChildren<ItemHighlightEffect>();
    }
    void TearDown() override { Render::Stop(); }

    // Takes a new picture on each call, so a changed setting shows without a step. The world point
    // becomes a fraction of the view and then a pixel: 0.5 in both directions is pixel 320, 180.
    Color Seen(Vec3 point) {
        const Texture picture = Render::Capture(640, 360);
        const Vec3 at = Camera::Main()->WorldToViewport(point);
        return picture.GetPixel(ToInt(at.x * 640), ToInt(at.y * 360));
    }
    // The quad is 0.4 wide, so its right edge is at x 0.2. This point lies 0.007 past the edge,
    // where colour can only come from the outline.
    Color Rim() { return Seen({0.207f, 0.0f, 1.0f}); }
    Color Middle() { return Seen(kForward); }

    Stage stage;
    Ref<Object> head;
    Ref<ItemHighlight> tin;
    Ref<ItemHighlightEffect> effect;
};

TEST_F(Highlights, OutlineWhatIsLookedAtFromNearby) {
    const Ref<ActionFlow> flow = tin->GetComponent<ActionFlow>();
    stage.Step();
    EXPECT_TRUE(flow->IsRunning());
    EXPECT_GT(Rim().r, 0.8f);
    EXPECT_EQ(Middle(), kBlue);
    EXPECT_EQ(Seen({0.3f, 0.0f, 1.0f}), kBlack);

    // The first pose turns the gaze 20 degrees aside, the second looks straight ahead from 1.6
    // units instead of 1. Either must put the outline out.
    for (const auto& [position, yaw] : {std::pair{kZero, 20.0f}, {Vec3(0, 0, -0.6f), 0.0f}}) {
        head->SetPose(position, Euler(0, yaw, 0));
        stage.Step(3);
        EXPECT_LT(Rim().r, 0.05f);
    }
    // The yaw is already 0 from the last pose. The highlight returns, but the gaze actions have
    // had their one run.
    head->SetPosition(kZero);
    stage.Step();
    EXPECT_TRUE(tin->IsHighlighted() && !flow->IsRunning());
    tin->SetEnabled(false);
    EXPECT_LT(Rim().r, 0.05f);
}

TEST_F(Highlights, CanBeForcedColouredFilledAndBlocked) {
    tin->SetEnableGazeHighlight(false);
    tin->SetColorOverride(kGreen);
    tin->SetForceHighlight(true);
    effect->fillType = ItemHighlightEffect::FillType::Fill;
    effect->sortingType = ItemHighlightEffect::SortingType::DepthFilter;
    EXPECT_GT(Middle().g, 0.95f);

    Object& wall =
        stage.Add(R"({"position": [0, 0, 0.5], "MeshRenderer": {"mesh": {"quad": [1, 1], "color": "#000000"}}})");
    EXPECT_LT(Middle().g, 0.05f);
    DestroyImmediate(wall);

    ItemHighlightEffect::AllowHighlights(false);
    EXPECT_EQ(Middle(), kBlue);
    tin->SetForceHighlight(false);
    tin->SetForceHighlight(true);
    ItemHighlightEffect::AllowHighlights(true);
    stage.Step();
    EXPECT_EQ(Middle(), kBlue) << "what was refused is not retried";
}

TEST(ItemHighlight, StopsWhenEveryRendererIsIgnored) {
    Stage stage;
    // The ignore list names the crate itself and its lid, which leaves no renderer to highlight.
    const Object& crate =
        stage.Add(R"({"name": "Crate", "MeshRenderer": {}, "children": [{"name": "Lid", "MeshRenderer": {}}],
        "ItemHighlight": {"meshesToIgnore": [".", "Lid"]}})");
    EXPECT_TRUE(stage.log.Contains("[ItemHighlight] Object 'Crate' does not have any renderers!"));
    EXPECT_FALSE(crate.GetComponent<ItemHighlight>()->IsEnabled());
}

}  // namespace
}  // namespace qh
