/*
 * Walks a character controller against one obstacle at a time and checks where its feet end up.
 * Each walk builds its own level of floor, obstacle and walker and destroys it before returning,
 * so one stage serves every case. The obstacle is passed in as the inside of a scene object.
 */
#include "engine/physics/character_controller.h"

#include "support/stage.h"

namespace qh {
namespace {

/// Walks for two seconds from the origin, under gravity, and gives where the feet end up.
Vec3 WalkAgainst(Stage& stage, std::string_view obstacle, Vec3 velocity) {
    Object& level = stage.Add(fmt::format(R"({{"name": "Level", "children": [{{"name": "Obstacle", {}}},
        {{"name": "Floor", "position": [0, -0.5, 0], "BoxCollider": {{"size": [100, 1, 100]}}}},
        {{"name": "Walker", "CharacterController": {{"radius": 0.4, "height": 2, "center": [0, 1, 0]}}}}]}})",
                                          obstacle));
    auto& walker = *level.GetComponentInChildren<CharacterController>();
    for (int frame = 0; frame < 144; ++frame) walker.Move((velocity + kDown * 3.0f) / 72.0f);
    EXPECT_TRUE(walker.IsGrounded()) << obstacle;
    const Vec3 feet = walker.Position();
    DestroyImmediate(level);
    return feet;
}

TEST(PhysicsController, SlidesAlongWallsAndClimbsOnlyLowStepsAndGentleSlopes) {
    Stage stage;
    // The box is centred on y = 0, so doubling the height puts its top at the height asked for.
    const auto block = [](float height) {
        return fmt::format(R"("position": [0, 0, 12], "BoxCollider": {{"size": [40, {}, 20]}})", height * 2.0f);
    };
    // The centre at -0.5 puts the pivot in the upper face, so the slope leaves the floor at z = 2
    // whatever its angle.
    const auto ramp = [](int degrees) {
        return fmt::format(
            R"("position": [0, 0, 2], "rotation": [{}, 0, 0], "BoxCollider": {{"size": [40, 1, 20], "center": [0, -0.5, 0]}})",
            -degrees);
    };
    // The wall's face is at z = 12 - 10 = 2; less the radius of 0.4 and a gap of 0.02 that leaves
    // 1.58, while x still covers its 2 m.
    EXPECT_THAT(WalkAgainst(stage, block(3.0f), {1, 0, 2}), IsNear({2, 0.02f, 1.58f}, 0.02f));
    EXPECT_THAT(WalkAgainst(stage, block(0.36f), {0, 0, 2}), IsNear({0, 0.02f, 1.58f}, 0.02f));

    const Vec3 onStep = WalkAgainst(stage, block(0.28f), {0, 0, 2});
    EXPECT_NEAR(onStep.y, 0.3f, 0.01f);
    EXPECT_GT(onStep.z, 3.7f);
    EXPECT_GT(WalkAgainst(stage, ramp(30), {0, 0, 2}).y, 0.7f);
    EXPECT_LT(WalkAgainst(stage, ramp(60), {0, 0, 2}).y, 0.1f);
}

}  // namespace
}  // namespace qh
