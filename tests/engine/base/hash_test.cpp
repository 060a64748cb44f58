/*
 * Checks SHA-256 and Base64 in both directions against known pairs.
 */
#include "engine/base/hash.h"

#include <gtest/gtest.h>

namespace qh {
namespace {

TEST(Hash, MatchesThePublishedVectorsAndRefusesBrokenBase64) {
    EXPECT_EQ(ToHex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    for (const auto& [bytes, text] : {std::pair{"", ""}, {"f", "Zg=="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF", "+/8="}}) {
        EXPECT_EQ(ToBase64(bytes), text);
        EXPECT_EQ(FromBase64(text), bytes);
    }
    EXPECT_EQ(FromBase64("Zm9v\r\nYmFy\n"), "foobar");
    // In turn: a lone character, padding cut short, a character outside the alphabet, and data
    // after the padding. Line breaks, as above, are skipped.
    for (const char* broken : {"Z", "Zg=", "Zm9v!", "Zg==Zg=="}) EXPECT_FALSE(FromBase64(broken)) << broken;
}

}  // namespace
}  // namespace qh
