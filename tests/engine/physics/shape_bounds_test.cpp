#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "engine/physics/internal/shape.h"

namespace qh::physics {
namespace {

/// Turns as the scene gives them: any turn, turns a little off unit length as those made through a chain of parents
/// are, turns of whole quarters whose matrices hold zeros of either sign, and the identity.
Quat TurnOf(int kind, std::mt19937& random) {
    const auto any = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    switch (kind) {
        case 0: return glm::normalize(Quat(any(-1, 1), any(-1, 1), any(-1, 1), any(-1, 1)));
        case 1:
            return glm::normalize(Quat(any(-1, 1), any(-1, 1), any(-1, 1), any(-1, 1))) * (1.0f + any(-4e-6f, 4e-6f));
        case 2: {
            const float quarters[] = {0.0f, 90.0f, 180.0f, 270.0f, -90.0f, -180.0f};
            const auto pick = [&] { return quarters[std::uniform_int_distribution<int>(0, 5)(random)]; };
            return Euler({pick(), pick(), pick()});
        }
        default: return kIdentity;
    }
}

TEST(ShapeBounds, TurnedBoundsComeOutAsThroughGlmsMatrixToTheBit) {
    std::mt19937 random(41);
    const auto any = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(random); };
    const struct {
        const char* name;
        float roundness;  // as a share of the least half extent
        bool flat;
    } forms[] = {
        {"a box", 0.0f, false}, {"a capsule", 1.0f, false}, {"a rounded box", 0.3f, false}, {"a board", 0.0f, true}};
    for (const auto& form : forms) {
        for (int kind = 0; kind < 4; ++kind) {
            for (int i = 0; i < 500; ++i) {
                SCOPED_TRACE(std::string(form.name) + ", turn kind " + std::to_string(kind) + ", " + std::to_string(i));
                Bounds local{{any(-0.2f, 0.2f), any(-0.2f, 0.2f), any(-0.2f, 0.2f)},
                             {any(0.01f, 0.5f), form.flat ? 0.0f : any(0.01f, 0.5f), any(0.01f, 0.5f)}};
                const float roundness = form.roundness * std::min({local.extents.x, local.extents.y, local.extents.z});
                const Vec3 position{any(-60, 60), any(-5, 20), any(-60, 60)};
                const Quat turn = TurnOf(kind, random);

                const Bounds ours = TurnedBounds(position, turn, local, roundness);
                const Bounds glms = TurnedBoundsOneAtATime(position, turn, local, roundness);
                EXPECT_EQ(std::memcmp(&ours.center, &glms.center, sizeof ours.center), 0);
                EXPECT_EQ(std::memcmp(&ours.extents, &glms.extents, sizeof ours.extents), 0);
            }
        }
    }
}

}  // namespace
}  // namespace qh::physics
