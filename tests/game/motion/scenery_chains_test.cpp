#include "engine/base/math/math.h"
#include "game/motion/flex.h"
#include "support/stage.h"

namespace qh {
namespace {

/// Degrees by which the point hangs away from straight below the pivot, towards +z.
float Lean(Vec3 pivot, Vec3 point) {
    const Vec3 down = point - pivot;
    return std::atan2(down.z, -down.y) * kRadToDeg;
}

TEST(CoatTails, TrailBehindAFigureThatSetsOffAndHangAgainWhenItStops) {
    Stage stage;
    Object& figure = stage.Add(R"({"template": "Humanoid/Figure"})");
    ASSERT_TRUE(figure.GetComponentInChildren<Flex>());
    const auto tailLean = [&] {
        const Object& hips = *figure.Find("Hips");
        const Vec3 top = hips.InverseTransformPoint(figure.Find("Hips/RightCoatTail1")->Position());
        const Vec3 tip =
            hips.InverseTransformPoint(figure.Find("Hips/RightCoatTail1/RightCoatTail2/RightCoatTail3")->Position());
        return Lean(top, tip);
    };
    stage.Run(1.5f);
    const float hanging = tailLean();
    EXPECT_NEAR(hanging, 0.0f, 8.0f);

    // Off at a run along +z: the tails fly out behind.
    float behind = hanging;
    for (int frame = 0; frame < 36; ++frame) {
        figure.SetPosition(figure.Position() + Vec3(0.0f, 0.0f, 4.0f / 72.0f));
        stage.Step();
        behind = std::min(behind, tailLean());
    }
    EXPECT_LT(behind, hanging - 10.0f);
    stage.Run(3.0f);
    EXPECT_NEAR(tailLean(), hanging, 3.0f) << "they settle again";
}

}  // namespace
}  // namespace qh
