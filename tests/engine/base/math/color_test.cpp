/*
 * Checks that colour codes are parsed strictly and that gradients blend.
 */
#include "engine/base/math/color.h"

#include <gtest/gtest.h>

namespace qh {
namespace {

TEST(Color, ParsesOnlyWholeHexCodes) {
    EXPECT_EQ(ParseColor("#ff8000"), Color::FromBytes(255, 128, 0));
    EXPECT_EQ(ToHex(ParseColor("#01aB7f80").value()), "01AB7F80");
    // The last ones have the right length but lack the leading # or hold a sign, which a lenient
    // number parser would accept.
    for (const char* broken : {"", "#fff", "0ff8000", "#ff800g", "#-f8000"}) EXPECT_FALSE(ParseColor(broken)) << broken;
}

TEST(Color, AGradientBlendsBetweenKeysAndHoldsItsEnds) {
    const Gradient gradient{{{0.25f, kBlack}, {0.75f, kWhite}}};
    EXPECT_EQ(gradient.Evaluate(0.0f), kBlack);
    EXPECT_EQ(gradient.Evaluate(0.5f), kGray);
    EXPECT_EQ(gradient.Evaluate(1.0f), kWhite);
    EXPECT_EQ(Gradient().Evaluate(0.5f), kWhite);
}

}  // namespace
}  // namespace qh
