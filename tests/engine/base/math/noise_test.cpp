/*
 * Samples the noise every 0.02 along x, once on the whole-numbered row y = 0 and once between rows
 * at 3.3, and bounds both its spread and the largest step between neighbours.
 */
#include "engine/base/math/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace qh {
namespace {

TEST(Noise, WandersWithoutJumpsAlsoAlongAnAxis) {
    for (const float y : {0.0f, 3.3f}) {
        std::vector<float> samples;
        for (int i = -1000; i < 1000; ++i) samples.push_back(PerlinNoise(i * 0.02f, y));
        EXPECT_LT(std::ranges::min(samples), 0.3f);
        EXPECT_GT(std::ranges::max(samples), 0.7f);
        EXPECT_EQ(std::ranges::adjacent_find(samples, [](float a, float b) { return std::abs(a - b) > 0.05f; }),
                  samples.end());
    }
}

}  // namespace
}  // namespace qh
