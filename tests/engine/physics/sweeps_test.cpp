/*
 * Checks that World::Sweep finds a hit at the same distance as a full search of the index under
 * the same filter. BuildHeap drops small bodies among fixed, moved and kinematic neighbours, and
 * the test steps the stage so that they fall together. After each step it sends spheres from the
 * centre of each body's shapes through both searches. The counters at the end prove that enough
 * sweeps were short enough for the pairs and met something.
 */
#include <cstring>
#include <optional>
#include <vector>

#include "engine/physics/internal/world.h"
#include "engine/physics/rigid_body.h"
#include "support/stage.h"

namespace qh::physics {
namespace {

/// A heap of small bodies on a floor and against a wall, a post that the game has moved and a kinematic board, so that
/// the bodies' pairs hold every kind of neighbour, on either side of the pair.
std::vector<RigidBody*> BuildHeap(Stage& stage) {
    stage.Add(R"({"name": "Floor", "position": [0, -0.5, 0], "BoxCollider": {"size": [20, 1, 20]}})");
    stage.Add(R"({"name": "Wall", "position": [0.6, 0.5, 0], "BoxCollider": {"size": [0.02, 1, 2]}})");
    stage.Add(R"({"name": "Post", "position": [0, 0.3, 0.5], "CapsuleCollider": {"radius": 0.05, "height": 0.6}})")
        .SetPosition({-0.3f, 0.3f, 0.4f});
    std::vector<RigidBody*> bodies;
    bodies.push_back(&stage.Add<RigidBody>(R"({"name": "Board", "position": [-0.4, 0.05, -0.3], "rotation": [0, 30, 10],
                  "RigidBody": {"isKinematic": true}, "BoxCollider": {"size": [0.6, 0.02, 0.3]}})"));
    const char* forms[] = {R"("CapsuleCollider": {"radius": 0.006, "height": 0.04})",
                           R"("BoxCollider": {"size": [0.03, 0.01, 0.05]})", R"("SphereCollider": {"radius": 0.02})"};
    for (int i = 0; i < 24; ++i) {
        // Layers of six, 0.04 apart in height: i = 7 gives x = -0.45, y = 0.14 and z = -0.14. The
        // depth repeats every five bodies instead of six, so the layers are not copies of each
        // other.
        const Vec3 at(-0.5f + 0.05f * float(i % 6), 0.1f + 0.04f * float(i / 6), -0.4f + 0.13f * float(i % 5));
        RigidBody& body = stage.Add<RigidBody>(fmt::format(
            R"({{"name": "Bit", "position": [{}, {}, {}], "rotation": [{}, {}, 0], "RigidBody": {{}}, {}}})", at.x,
            at.y, at.z, 37 * i, 23 * i, forms[i % 3]));
        body.continuous = true;
        body.SetVelocity({i % 2 ? 1.5f : -0.5f, -0.5f, 0.3f * float(i % 4)});
        bodies.push_back(&body);
    }
    return bodies;
}

// Compares the bits of the distances, so a difference in rounding alone fails. The shapes are not
// compared: two hits at the same distance count as the same, and so do two misses.
bool SameHit(const std::optional<ShapeIndex::ShapeHit>& a, const std::optional<ShapeIndex::ShapeHit>& b) {
    return bool(a) == bool(b) && (!a || std::memcmp(&a->hit.distance, &b->hit.distance, sizeof(float)) == 0);
}

TEST(PhysicsSweeps, MeetWhatTheIndexWouldFindWhenTriedAgainstTheShapesPairs) {
    Stage stage;
    const std::vector<RigidBody*> bodies = BuildHeap(stage);
    World& world = TheWorld();
    int tried = 0;
    int byPairs = 0;
    int hits = 0;
    for (int frame = 0; frame < 120; ++frame) {
        stage.Step();
        for (RigidBody* owner : bodies) {
            for (const Shape* shape : Body::Of(*owner).shapes) {
                const Bounds& bounds = shape->volume->bounds;
                // At 0.7 of the smallest half extent the sphere starts inside the shape's box with
                // room to spare, so that short sweeps can also end there.
                const float radius = 0.7f * std::min({bounds.extents.x, bounds.extents.y, bounds.extents.z});
                // Short sweeps stay inside the shape's box and long ones leave it, in every direction.
                for (int i = 0; i < 27; ++i) {
                    const Vec3 direction =
                        Normalized(Vec3(float(i % 3) - 1, float(i / 3 % 3) - 1, float(i / 9) - 1.0f));
                    // The middle of the 3 x 3 x 3 directions, i = 13, is (0, 0, 0) and gives no
                    // path, which leaves 26 sweeps for each shape.
                    if (direction == kZero) continue;
                    const Probe probe{shape->ToWorld(bounds.center), direction, 0.01f + 0.02f * float(i % 4), radius};
                    const auto blocks = [&](const Shape& other) {
                        return other.IsSolid() && world.pairs.Allows(*shape, other);
                    };
                    const auto expected = world.index.NearestAlongPath(probe, kSolidGroups, blocks);
                    const auto found = world.Sweep(*shape, probe);
                    ++tried;
                    const Vec3 end = probe.origin + direction * probe.reach;
                    // Counts the sweeps of dynamic shapes whose whole box, the path widened by the
                    // radius, lies within the shape's leaf in the tree. Whatever touches such a
                    // box also overlaps the leaf.
                    byPairs += shape->group == Group::Dynamic && shape->leaf->volume.Contain(btDbvtVolume::FromMM(
                                                                     ToBullet(glm::min(probe.origin, end) - radius),
                                                                     ToBullet(glm::max(probe.origin, end) + radius)));
                    hits += expected.has_value();
                    ASSERT_TRUE(SameHit(found, expected))
                        << "frame " << frame << ", " << shape->collider.DebugName() << ", direction " << i;
                }
            }
        }
    }
    // Most of them by the pairs, and many of those hitting something.
    EXPECT_GT(byPairs, tried / 2);
    EXPECT_GT(hits, tried / 10);
}

}  // namespace
}  // namespace qh::physics
