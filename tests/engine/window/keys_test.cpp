#include "engine/window/keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qh {
namespace {

using enum KeyCode;

/// What a key looked like in each frame: 'v' went down, '^' went up, '-' held, '.' untouched.
std::string Frames(DeskInput& input, KeyCode key, int frames) {
    std::string seen;
    for (int frame = 0; frame < frames; ++frame) {
        seen += input.WentDown(key) ? 'v' : input.WentUp(key) ? '^' : input.IsHeld(key) ? '-' : '.';
        input.NextFrame();
    }
    return seen;
}

TEST(DeskInput, ShowsEveryPressAndReleaseForAFrameHoweverFastTheyCome) {
    struct Case {
        const char* edges;  // in one frame: 'v' a press, '^' a release
        bool heldBefore;
        const char* frames;
    };
    const Case cases[] = {
        {"v", false, "v--"},   {"v^", false, "v^."}, {"v^v^", false, "v^v^."}, {"^v", true, "^v-"},
        {"^v^", true, "^v^."}, {"vv", false, "v--"}, {"^^", true, "^.."},      {"v^v", false, "v^v-"},
    };
    for (const auto& [edges, heldBefore, frames] : cases) {
        DeskInput input;
        if (heldBefore) {
            input.Press(MouseLeft);
            input.NextFrame();
        }
        for (const char* edge = edges; *edge; ++edge) *edge == 'v' ? input.Press(MouseLeft) : input.Release(MouseLeft);
        EXPECT_EQ(Frames(input, MouseLeft, int(std::strlen(frames))), frames) << edges;
    }
}

TEST(DeskInput, HoldsAModifierForTheFrameOfAKeyTypedWithItHoweverSoonItIsLetGo) {
    DeskInput input;
    input.Press(LeftShift);
    input.NextFrame();
    // Shift+X typed between two frames, the Shift having come down in the frame before.
    input.Press(X);
    input.Release(X);
    input.Release(LeftShift);
    DeskInput other = input;
    EXPECT_EQ(Frames(input, X, 3), "v^.");
    EXPECT_EQ(Frames(other, LeftShift, 3), "-^.");

    // A key let go in a frame in which nothing else goes down is let go at once.
    input.Press(LeftShift);
    input.NextFrame();
    input.Release(LeftShift);
    EXPECT_EQ(Frames(input, LeftShift, 2), "^.");
}

TEST(DeskInput, KeepsEachKeysEdgesApartAndForgetsThoseOfAHiddenKey) {
    DeskInput input;
    for (KeyCode key : {E, Q}) {
        input.Press(key);
        input.Release(key);
    }
    input.Press(E);
    input.Release(E);
    DeskInput other = input;
    EXPECT_EQ(Frames(input, E, 5), "v^v^.");
    EXPECT_EQ(Frames(other, Q, 3), "v^.");

    input.Press(Q);
    input.Release(Q);
    input.Hide(Q);
    EXPECT_EQ(Frames(input, Q, 2), "..");
}

}  // namespace
}  // namespace qh
