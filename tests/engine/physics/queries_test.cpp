/*
 * Runs scene queries (casts, batches of casts, overlaps and a collider's own methods) against
 * small stages built from JSON and checks hits against distances worked out by hand. Most targets
 * sit on one shared ray along +z from the origin, so an expected distance is the target's z less
 * its half depth, and less the radius for a sphere cast. Each test makes its own stage, and
 * several change objects between queries without stepping it, so a query has to take in pending
 * changes itself.
 */
#include <array>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "support/stage.h"

namespace qh {
namespace {

const Ray kAhead(kZero, kForward);

TEST(PhysicsQueries, RaysAndSpheresHitEachFormAndPassThroughWhatTheyStartIn) {
    Stage stage;
    for (const char* form :
         {R"("BoxCollider": {})", R"("SphereCollider": {})", R"("CapsuleCollider": {"height": 3})"}) {
        SCOPED_TRACE(form);
        // At scale 2 each form reaches 1 from its centre towards the ray, so its near side is at
        // 50 - 1 = 49. The negative z scale mirrors the form without moving that side.
        Object& object =
            stage.Add(fmt::format(R"({{"name": "A", "position": [0, 0, 50], "scale": [2, 2, -2], {}}})", form));
        const auto ray = Physics::Raycast(kAhead);
        const auto sphere = Physics::SphereCast(kAhead, 0.25f);
        ASSERT_TRUE(ray && sphere);
        EXPECT_NEAR(ray->distance, 49.0f, 1e-3f);
        EXPECT_NEAR(sphere->distance, 48.75f, 1e-3f);
        EXPECT_THAT(sphere->point, IsNear({0, 0, 49}));
        EXPECT_THAT(ray->normal, IsNear(kBack));
        EXPECT_FALSE(Physics::Raycast(kAhead, 48.9f));
        // The ray passes 0.1 beside the form's side at x = 1, while the sphere of radius 0.25 on
        // the same path still touches it.
        EXPECT_FALSE(Physics::Raycast({{1.1f, 0, 0}, kForward}));
        EXPECT_TRUE(Physics::SphereCast({{1.1f, 0, 0}, kForward}, 0.25f));
        EXPECT_FALSE(Physics::Raycast({{0, 0, 49.5f}, kForward}));
        // The sphere's front starts at 48.9 + 0.25 = 49.15, already past the near side, and such a
        // start counts as no hit.
        EXPECT_FALSE(Physics::SphereCast({{0, 0, 48.9f}, kForward}, 0.25f));

        const Collider& collider = *object.GetComponent<Collider>();
        EXPECT_THAT(collider.ClosestPoint(kZero), IsNear({0, 0, 49}));
        std::vector<Triangle> triangles;
        collider.AppendTriangles(triangles);
        EXPECT_GE(triangles.size(), 12u);
        // Mirroring reverses the winding of triangles, so this fails if the negative scale is not
        // made up for and faces point inwards.
        for (const Triangle& face : triangles) EXPECT_GT(Dot(face.AreaNormal(), face.a - object.Position()), 0.0f);
        // The next form takes the same place, so this one must be gone before its casts.
        DestroyImmediate(object);
    }
}

TEST(PhysicsQueries, SeeEveryChangeInTheSameCall) {
    Stage stage;
    auto& box = stage.Add<BoxCollider>(
        R"({"name": "Parent", "children": [{"name": "Box", "position": [9, 0, 5], "BoxCollider": {}}]})");
    Object& parent = *box.GetObject().Parent();
    EXPECT_FALSE(Physics::Raycast(kAhead));
    // The box lands at z = 5, with its near face at 4.5. No step runs in between.
    parent.SetPosition({-9, 0, 0});
    EXPECT_FLOAT_EQ(Physics::Raycast(kAhead).value().distance, 4.5f);
    box.SetSize({1, 1, 4});
    EXPECT_FLOAT_EQ(Physics::Raycast(kAhead).value().distance, 3.0f);
    box.SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(kAhead));
    EXPECT_FALSE(box.Raycast(kAhead));
    box.SetEnabled(true);
    EXPECT_TRUE(box.Raycast(kAhead));
    box.GetObject().SetLocalScale(kZero);
    EXPECT_FALSE(Physics::SphereCast(kAhead, 1.0f));
    // Steps pass while the box has no extent, and it must still come back once its scale does.
    stage.Step(2);
    box.GetObject().SetLocalScale(kOne);
    EXPECT_TRUE(Physics::Raycast(kAhead));

    // A batch sees the change too, though its first cast is refused.
    parent.SetPosition({-9, 0, 2});
    const Physics::CastCommand batch[] = {{.ray = {kZero, kZero}}, {.ray = kAhead}, {.ray = kAhead, .radius = 0.5f}};
    std::array<RaycastHit, 3> hits;
    Physics::CastBatch(batch, hits);
    EXPECT_FALSE(hits[0].collider);
    EXPECT_FLOAT_EQ(hits[1].distance, 5.0f);
    EXPECT_FLOAT_EQ(hits[2].distance, 4.5f);
    EXPECT_THAT(stage.log.Lines(Log::Level::Error), testing::IsEmpty());
}

TEST(PhysicsQueries, FilterByLayerAndTriggerAndKeepTheNearest) {
    Stage stage;
    stage.Add(R"({"name": "Row", "children": [
        {"name": "Far", "position": [0, 0, 9], "BoxCollider": {}},
        {"name": "Wall", "position": [0, 0, 7], "layer": "Wood", "BoxCollider": {"walkable": true}},
        {"name": "Trigger", "position": [0, 0, 5], "BoxCollider": {"isTrigger": true}},
        {"name": "MonsterVolume", "position": [0, 0, 3], "layer": "Walkable", "BoxCollider": {"isTrigger": true}},
        {"name": "Prop", "position": [0, 0, 1], "layer": "IgnoreRaycast", "BoxCollider": {}}]})");
    const auto names = [](std::span<const RaycastHit> hits) {
        std::string text;
        for (const RaycastHit& hit : hits) text += hit.collider ? hit.collider->Name() + " " : "- ";
        return text;
    };
    // The children are listed farthest first, so this order comes from sorting by distance. The
    // layers of the two nearest keep them out of the default cast.
    EXPECT_EQ(names(Physics::RaycastAll(kAhead)), "Trigger Wall Far ");
    std::array<RaycastHit, 2> two;
    EXPECT_EQ(names(Physics::Raycast(kAhead, two)), "Trigger Wall ");
    // The limit of 8 falls between the near faces of Wall at 6.5 and Far at 8.5.
    EXPECT_EQ(names(Physics::Raycast(kAhead, two, 8.0f, Physics::kDefaultLayers, Triggers::Ignore)), "Wall ");

    const Physics::CastCommand batch[] = {{.ray = kAhead, .radius = 0.1f, .layers = Layer::Walkable},
                                          {.ray = {kZero, kUp}}};
    Physics::CastBatch(batch, two);
    // Wall matches by its walkable flag though its layer is Wood, while the nearer volume on the
    // layer named Walkable does not. The cast upwards meets nothing and leaves an empty hit in its
    // slot.
    EXPECT_EQ(names(two), "Wall - ");

    std::array<Ref<Collider>, 4> found;
    // The sphere's centre is 0.5 from both Trigger's far face and Wall's near one, so 0.6 reaches
    // both and 0.4 neither.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 6}, 0.6f, found).size(), 2u);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 6}, 0.4f, found).size(), 0u);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 6}, 9.0f, std::span(found).first(1)).size(), 1u);
}

TEST(PhysicsQueries, RefuseWhatHasNoSizeOrIsNotFinite) {
    Stage stage;
    auto& box =
        stage.Add<BoxCollider>(R"({"name": "Flat", "position": [0, 0, 5], "BoxCollider": {"size": [1, 0, 1]}})");
    EXPECT_EQ(stage.log.Count("has no size"), 1);
    EXPECT_FALSE(Physics::SphereCast(kAhead, 1.0f));
    box.SetSize(kOne);
    box.SetSize(Vec3(NAN));
    EXPECT_EQ(stage.log.Count("not finite"), 1);
    // The refused size leaves the earlier one in force, so the box can still be hit.
    EXPECT_TRUE(Physics::Raycast(kAhead));
    EXPECT_FALSE(Physics::Raycast({Vec3(NAN), kForward}));
    EXPECT_FALSE(Physics::Raycast({kZero, kZero}));
}

}  // namespace
}  // namespace qh
