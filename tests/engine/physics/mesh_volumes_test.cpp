/*
 * Checks rays, sphere sweeps, overlaps, a walker and a falling body against volumes made of
 * triangles and of a convex hull. Two small collider types supply the volumes and do nothing else.
 * The queries are made as soon as the collider is added, without a step first.
 */
#include "engine/physics/character_controller.h"
#include "engine/physics/internal/volume.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "support/stage.h"

namespace qh {
namespace {

/// Two triangles that span 20 m, face up, and have their texture coordinates along x and z.
struct Ground : Collider {
    std::unique_ptr<physics::Volume> MakeVolume(Vec3) const override {
        return physics::MakeTriangleMesh(
            {{{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}}, {{-10, 0, -10}, {10, 0, 10}, {10, 0, -10}}},
            {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}});
    }
};

// Only the corners are given: a base 2 m square at the height of the origin, and a tip 1 m above
// it.
struct Pyramid : Collider {
    std::unique_ptr<physics::Volume> MakeVolume(Vec3) const override {
        return physics::MakeHull(std::array<Vec3, 5>{{{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {0, 1, 0}}});
    }
};

TEST(PhysicsMeshes, TrianglesAreHitFromTheFrontAndGiveTextureCoordinates) {
    Stage stage;
    Object::Create("Ground").AddComponent<Ground>();
    const RaycastHit hit = Physics::Raycast({{5, 3, -5}, kDown}).value();
    EXPECT_THAT(hit.normal, IsNear(kUp));
    // The coordinates run from 0 to 1 over 20 m, so x = 5 gives 15 / 20 = 0.75 and z = -5 gives 5
    // / 20 = 0.25.
    EXPECT_THAT(Vec3(hit.uv, hit.distance), IsNear({0.75f, 0.25f, 3.0f}));
    EXPECT_TRUE(Physics::Raycast({{2, 3, 2}, kDown})) << "on the seam";
    EXPECT_FALSE(Physics::Raycast({{5, -3, -5}, kUp}));
    // The sphere's centre passes 0.3 outside the edge, so it touches at a height of sqrt(0.25 -
    // 0.09) = 0.4, after 2.6 m.
    EXPECT_NEAR(Physics::SphereCast({{10.3f, 3, 0}, kDown}, 0.5f).value().distance, 2.6f, 1e-3f);

    std::array<Ref<Collider>, 1> found;
    EXPECT_FALSE(Physics::OverlapSphere({0, 1, 0}, 1.1f, found).empty());
    // The centre is 0.9 out from the edge and 0.9 above it, each less than the radius, but 1.27
    // away in all; bounding boxes would overlap here.
    EXPECT_TRUE(Physics::OverlapSphere({10.9f, 0.9f, 0}, 1.1f, found).empty());

    auto& walker =
        stage.Add<CharacterController>(R"({"name": "Walker", "position": [-2, 0.6, 0], "CharacterController": {}})");
    // A hundred moves of 0.04 m lead from x = -2 to 2, across the seam at x = 0, while the ground
    // holds against the pull downwards.
    for (int frame = 0; frame < 100; ++frame) walker.Move({0.04f, -0.05f, 0});
    EXPECT_THAT(walker.Position(), IsNear({2, 0.52f, 0}, 0.01f));
}

TEST(PhysicsMeshes, AHullComesToRestOnTrianglesAndIsSolid) {
    Stage stage;
    Object::Create("Ground").AddComponent<Ground>();
    auto& body = stage.Add<RigidBody>(R"({"name": "Pyramid", "position": [3, 2, -3], "RigidBody": {}})");
    auto& hull = body.GetObject().AddComponent<Pyramid>();
    // Halfway from the tip to the side is halfway up the pyramid: 2 + 0.5.
    EXPECT_NEAR(Physics::Raycast({{3.5f, 9, -3}, kDown}).value().point.y, 2.5f, 1e-3f);
    // This point is inside the hull: a ray that starts there does not hit it, and the closest
    // point is the point itself.
    EXPECT_FALSE(hull.Raycast({{3, 2.5f, -3}, kUp}));
    EXPECT_EQ(hull.ClosestPoint({3, 2.5f, -3}), Vec3(3, 2.5f, -3));
    ASSERT_TRUE(stage.RunUntil([&] { return body.IsSleeping(); }));
    EXPECT_NEAR(body.Position().y, 0.0f, 0.01f);
}

}  // namespace
}  // namespace qh
