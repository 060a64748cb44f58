/*
 * Checks the immediate-mode controls, which are asked for anew in each frame, by their answers and
 * by their pixels. Input goes in through Point, and Gui::Button then tells at once whether it was
 * pressed. The drawing test compares two captures, one without and one with the button. Controls
 * count y from the top, while the cursor and the captured pixels count it from the bottom, so both
 * tests also probe the mirrored place.
 */
#include "engine/render/gui.h"
#include "engine/render/render.h"
#include "engine/window/keys.h"
#include "support/stage.h"

namespace qh {
namespace {

/// The mouse at a point of the 1280 by 720 window, given from its top left as the controls are; clicked or not.
void Point(Vec2 fromTopLeft, bool click) {
    DeskInput input;
    input.cursor = {fromTopLeft.x, 720.0f - fromTopLeft.y};
    if (click) input.Press(KeyCode::MouseLeft);
    Keys::Feed(input);
}

// Covers x from 100 up to 180 and y from 50 up to 70; the left and top edges belong to it, the
// right and bottom ones do not.
constexpr Rect kButton{100, 50, 80, 20};

TEST(Gui, AButtonIsPressedOnlyWhereAndWhenTheMouseGoesDownOverIt) {
    Stage stage;
    const struct {
        Vec2 cursor;
        bool click;
        bool pressed;
    } cases[] = {
        {{140, 60}, true, true},  {{100, 50}, true, true},  {{140, 60}, false, false}, {{99, 60}, true, false},
        {{180, 60}, true, false}, {{140, 70}, true, false}, {{140, 660}, true, false}};  // where the button would be
                                                                                         // with the window's y not
                                                                                         // turned over
    for (const auto& [cursor, click, pressed] : cases) {
        // The input must be fed before the button is asked for, as the answer comes from the call
        // itself.
        Point(cursor, click);
        EXPECT_EQ(Gui::Button(kButton, "Press"), pressed) << fmt::format("{} {}", cursor, click);
    }

    Gui::Label({0, 0, 50, 20}, "Title");
    stage.Step();
    EXPECT_EQ(Gui::ControlCount(), 0) << "a frame shows only what it asks for";
    // Leaves no cursor or click behind for later tests.
    Keys::Feed({});
}

TEST(Gui, IsDrawnOverThePictureWhereItsAreaIs) {
    Stage stage;
    ASSERT_TRUE(Render::StartOffScreen());
    Point({0, 0}, false);
    const Texture bare = Render::Capture();
    Gui::Button(kButton, "Press");
    const Texture drawn = Render::Capture();
    const auto differs = [&](int x, int fromTop) {
        // Rows run from 0 at the bottom to 719 at the top.
        const Color a = bare.GetPixel(x, 719 - fromTop), b = drawn.GetPixel(x, 719 - fromTop);
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 0.05f;
    };
    EXPECT_TRUE(differs(104, 54)) << "the button's face";
    EXPECT_FALSE(differs(104, 90)) << "below it";
    // 719 - 54 = 665, the mirror of the row tested first.
    EXPECT_FALSE(differs(104, 665)) << "where it would be upside down";
    int inked = 0;
    // Row 60 runs through the middle of the button. A pixel counts as ink if it changed and is
    // bright.
    for (int x = 101; x < 179; ++x) inked += differs(x, 60) && drawn.GetPixel(x, 659).r > 0.6f;
    EXPECT_GT(inked, 5) << "its letters";
    Render::Stop();
}

}  // namespace
}  // namespace qh
