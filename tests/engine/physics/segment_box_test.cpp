#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "engine/physics/internal/segment_box.h"

namespace qh::physics {
namespace {

/// Segments about a box as a capsule's core meets them: a limb near a box of its own figure, one through it, one lying
/// along a face, a capsule shrunk to a sphere, a box flat as a board, and a limb on a wide ground far from its middle.
struct Fixture {
    explicit Fixture(unsigned seed) : random(seed) {}

    float Any(float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); }
    btVector3 Within(const btVector3& half, float reach) {
        return {Any(-half.x() - reach, half.x() + reach), Any(-half.y() - reach, half.y() + reach),
                Any(-half.z() - reach, half.z() + reach)};
    }
    btVector3 Half() { return {Any(0.02f, 0.2f), Any(0.02f, 0.2f), Any(0.02f, 0.2f)}; }

    std::mt19937 random;
};

struct Segment {
    btVector3 from, to, half;
};

TEST(SegmentBox, SearchComesOutAsOneHalvingAtATimeToTheBit) {
    const struct {
        const char* name;
        std::function<Segment(Fixture&)> make;
    } kinds[] = {
        {"near",
         [](Fixture& f) {
             const btVector3 half = f.Half();
             return Segment{f.Within(half, 0.3f), f.Within(half, 0.3f), half};
         }},
        {"through",
         [](Fixture& f) {
             const btVector3 half = f.Half();
             const btVector3 inside = f.Within(half, 0.0f);
             const btVector3 way(f.Any(-0.3f, 0.3f), f.Any(-0.3f, 0.3f), f.Any(-0.3f, 0.3f));
             return Segment{inside - way, inside + way, half};
         }},
        {"along a face",
         [](Fixture& f) {
             const btVector3 half = f.Half();
             const float above = half.y() + f.Any(0.0f, 0.03f);
             return Segment{{f.Any(-0.3f, 0.3f), above, f.Any(-0.1f, 0.1f)},
                            {f.Any(-0.3f, 0.3f), above, f.Any(-0.1f, 0.1f)},
                            half};
         }},
        {"a point",
         [](Fixture& f) {
             const btVector3 half = f.Half();
             const btVector3 at = f.Within(half, 0.2f);
             return Segment{at, at, half};
         }},
        {"a flat box",
         [](Fixture& f) {
             btVector3 half = f.Half();
             half.setY(0.0f);
             return Segment{f.Within(half, 0.2f), f.Within(half, 0.2f), half};
         }},
        {"on a wide ground",
         [](Fixture& f) {
             const btVector3 half(50.0f, 0.5f, 50.0f);
             const btVector3 at(f.Any(-49.0f, 49.0f), 0.5f + f.Any(0.0f, 0.1f), f.Any(-49.0f, 49.0f));
             const btVector3 way(f.Any(-0.2f, 0.2f), f.Any(-0.1f, 0.1f), f.Any(-0.2f, 0.2f));
             return Segment{at - way, at + way, half};
         }},
    };
    Fixture fixture(41);
    for (const auto& kind : kinds) {
        int inMiddle = 0;
        for (int i = 0; i < 1000; ++i) {
            SCOPED_TRACE(std::string(kind.name) + ", segment " + std::to_string(i));
            const Segment segment = kind.make(fixture);
            const btScalar ours = NearestShareOfSegment(segment.from, segment.to, segment.half);
            const btScalar one = NearestShareOfSegmentOneAtATime(segment.from, segment.to, segment.half);
            EXPECT_EQ(std::memcmp(&ours, &one, sizeof ours), 0) << ours << " against " << one;
            inMiddle += one > 0.001f && one < 0.999f;
        }
        // Each kind but the point reaches shares well inside the segment, where the search has to turn.
        if (std::string(kind.name) != "a point") EXPECT_GT(inMiddle, 100) << kind.name;
    }
}

/// Metres from the box of these half extents, sampled finely along the segment.
btScalar SampledDistance(const Segment& segment) {
    btScalar least = BT_LARGE_FLOAT;
    for (int i = 0; i <= 1000; ++i) {
        const btVector3 point = segment.from.lerp(segment.to, btScalar(i) / 1000.0f);
        btVector3 inside = point;
        inside.setMax(-segment.half);
        inside.setMin(segment.half);
        least = std::min(least, (point - inside).length());
    }
    return least;
}

TEST(SegmentBox, ASegmentSurelyOutOfReachIsSo) {
    Fixture fixture(7);
    int out = 0;
    for (int i = 0; i < 2000; ++i) {
        const btVector3 half = fixture.Half();
        const Segment segment{fixture.Within(half, 0.3f), fixture.Within(half, 0.3f), half};
        const btScalar reach = fixture.Any(0.0f, 0.1f);
        if (!SurelyOutOfReach(segment.from, segment.to, half, reach)) continue;
        ++out;
        EXPECT_GT(SampledDistance(segment), reach) << "segment " << i;
    }
    EXPECT_GT(out, 200);  // the bound is of use
}

}  // namespace
}  // namespace qh::physics
