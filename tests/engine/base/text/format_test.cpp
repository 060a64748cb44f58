/*
 * Checks formatting by patterns that come from data, where a bad pattern gives no value, and the
 * strict parsing of numbers.
 */
#include "engine/base/text/format.h"

#include <gmock/gmock.h>

namespace qh {
namespace {

TEST(Format, FollowsFormatsFromData) {
    // Halves round away from zero: 2.5 gives 3, not the even 2. The float 2.675 lies slightly
    // below its decimal form and still gives 2.68, and -0.04 loses its sign when it rounds to
    // zero.
    const std::tuple<const char*, Value, std::optional<std::string>> cases[] = {
        {"{0}", 480.0f, "480"},
        {"{0}", true, "True"},
        {"{{{0}}}", "x", "{x}"},
        {"{0:n0}", 1234567, "1,234,567"},
        {"{0:n0}", 999.5f, "1,000"},
        {"{0:0.00}", 2.675f, "2.68"},
        {"{0:F0}", 2.5f, "3"},
        {"{0:F1}", -0.04f, "0.0"},
        {"{0:F2}", 7, "7.00"},
        {"{0:D3}", -7, "-007"},
        {"{0:D0}", 0, "0"},
        {"{0:00}", 123, "123"},
        {"{0:0.##}", 1.5f, "1.5"},
        {"{0:D2}", 1.0f, std::nullopt},
        {"{1}", 1, std::nullopt},
        {"{0", 1, std::nullopt},
        {"}", 1, std::nullopt},
        {"{feet:inches}", 1, std::nullopt},
        {"{0:F999}", 1, std::nullopt},
    };
    for (const auto& [format, value, expected] : cases) EXPECT_EQ(TryFormat(format, value), expected) << format;
}

TEST(Format, ParsesOnlyWholeNumbersInRange) {
    EXPECT_EQ(ParseInt(" +12 "), 12);
    EXPECT_EQ(ParseFloat("-1.5e2"), -150.0f);
    // The last text is one more than the largest 32-bit int.
    for (const char* text : {"", "+", "+-1", "1.5", "1 2", "2147483648"}) EXPECT_FALSE(ParseInt(text)) << text;
    for (const char* text : {"nan", "inf", "1e99", "1,5"}) EXPECT_FALSE(ParseFloat(text)) << text;
    EXPECT_FALSE(ParseUInt64("-1"));
}

}  // namespace
}  // namespace qh
