/*
 * Checks ray distances and transformed boxes against values worked out by hand.
 */
#include "engine/base/math/geometry.h"

#include <gtest/gtest.h>

namespace qh {
namespace {

TEST(Geometry, RaysMeetOnlyWhatLiesAhead) {
    const Bounds box{{0, 0, 5}, {1, 1, 1}};
    // The box spans z from 4 to 6. The distance is 4 although the direction has length 3, so it is
    // in units and not in multiples of the direction.
    EXPECT_EQ(box.Raycast({kZero, kForward * 3.0f}), 4.0f);
    EXPECT_EQ(box.Raycast({kForward * 9.0f, kBack}), 3.0f);
    EXPECT_EQ(box.Raycast({kUp, kForward}), 4.0f) << "along a face";
    EXPECT_EQ(box.Raycast({box.center, kUp}), 0.0f);
    EXPECT_FALSE(box.Raycast({kZero, kBack}));
    EXPECT_FALSE(box.Raycast({kUp * 2.0f, kForward}));
    EXPECT_FALSE(box.Raycast({kZero, {1, 0, 1}}));

    const Plane ceiling(kDown, kUp * 2.0f);
    EXPECT_EQ(ceiling.Raycast({kZero, kUp}), 2.0f);
    EXPECT_FALSE(ceiling.Raycast({kZero, kDown}));
    EXPECT_FALSE(ceiling.Raycast({kZero, kRight}));
}

TEST(Geometry, BoundsFollowATurnAndAMirror) {
    // The scale makes the extents (2, 2, 3), with the mirror's sign dropped, and the quarter turn
    // swaps x and z.
    const Bounds moved = Bounds{kForward, {1, 2, 3}}.Transformed(Trs(kUp, Euler(0, 90, 0), {-2, 1, 1}));
    EXPECT_TRUE(Approximately(moved.center, {1, 1, 0}));
    EXPECT_TRUE(Approximately(moved.extents, {3, 2, 2}));
}

}  // namespace
}  // namespace qh
