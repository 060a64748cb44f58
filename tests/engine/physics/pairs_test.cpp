#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/physics/internal/contact_points.h"
#include "engine/physics/internal/world.h"
#include "engine/physics/rigid_body.h"
#include "falling_figures.h"
#include "support/stage.h"

namespace qh::physics {
namespace {

/// Boxes and capsules dropped in a heap on a floor, against a post that the game moves, so that their pairs come near
/// and part again, and each shape has pairs on either side with the floor, the post and each other.
std::vector<RigidBody*> BuildHeap(Stage& stage) {
    stage.Add(R"({"name": "Floor", "position": [0, -0.5, 0], "BoxCollider": {"size": [20, 1, 20]}})");
    stage.Add(R"({"name": "Post", "position": [0, 0.3, 0.2], "BoxCollider": {"size": [0.1, 0.6, 0.1]}})")
        .SetPosition({0.05f, 0.3f, 0.15f});
    const char* forms[] = {R"("BoxCollider": {"size": [0.12, 0.05, 0.2]})",
                           R"("CapsuleCollider": {"radius": 0.03, "height": 0.25})",
                           R"("BoxCollider": {"size": [0.3, 0.04, 0.06]})"};
    std::vector<RigidBody*> bodies;
    for (int i = 0; i < 18; ++i) {
        const Vec3 at(-0.3f + 0.11f * float(i % 6), 0.05f + 0.09f * float(i / 6), -0.2f + 0.1f * float(i % 4));
        RigidBody& body = stage.Add<RigidBody>(fmt::format(
            R"({{"name": "Piece", "position": [{}, {}, {}], "rotation": [{}, {}, {}], "RigidBody": {{}}, {}}})", at.x,
            at.y, at.z, 31 * i, 17 * i, 11 * i, forms[i % 3]));
        body.SetVelocity({i % 2 ? 0.8f : -0.6f, -0.3f, 0.2f * float(i % 3)});
        bodies.push_back(&body);
    }
    return bodies;
}

/// Each shape's pairs, once each.
template <class Visit>
void ForEachPair(const std::vector<RigidBody*>& bodies, Visit visit) {
    for (RigidBody* owner : bodies) {
        for (const Shape* shape : Body::Of(*owner).shapes) {
            Pairs::ForEachOf(*shape, [&](const Pair& pair) {
                if (pair.a == shape) visit(pair);
            });
        }
    }
}

TEST(PhysicsPairs, FarApartComesOutAsThroughGlmToTheBit) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Gaps on either side of the threshold by a step of the last bit, centres whose difference is a zero of either
    // sign, and a NaN on each axis.
    const float threshold = 0.03f;
    std::vector<Bounds> boxes = {
        {{0, 0, 0}, {0.1f, 0.1f, 0.1f}},
        {{0.2f + threshold, 0, 0}, {0.1f, 0.1f, 0.1f}},
        {{0, std::nextafter(0.2f + threshold, 1.0f), 0}, {0.1f, 0.1f, 0.1f}},
        {{0, 0, std::nextafter(0.2f + threshold, 0.0f)}, {0.1f, 0.1f, 0.1f}},
        {{-0.0f, -0.0f, -0.0f}, {0, 0, 0}},
        {{0, -0.0f, 0}, {0.0f, 0.0f, 0.0f}},
        {{nan, 0, 0}, {0.1f, 0.1f, 0.1f}},
        {{0, 0, 0}, {0.1f, nan, 0.1f}},
        {{5, -3, 2}, {0.01f, 0.01f, 0.01f}},
        {{threshold, 0, 0}, {0, 0, 0}},
        {{0, std::nextafter(threshold, 1.0f), 0}, {0, 0, 0}},
        {{0, 0, -std::nextafter(threshold, 0.0f)}, {0, 0, 0}},
    };
    int farApart = 0;
    int near = 0;
    const auto compare = [&](const Bounds& a, const Bounds& b) {
        const bool apart = AreFarApart(a, b);
        ASSERT_EQ(apart, AreFarApartThroughGlm(a, b));
        (apart ? farApart : near) += 1;
    };
    for (const Bounds& a : boxes) {
        for (const Bounds& b : boxes) compare(a, b);
    }

    // And the bounds of every pair of a heap as it falls, settles and is pushed about.
    Stage stage;
    const std::vector<RigidBody*> bodies = BuildHeap(stage);
    for (int frame = 0; frame < 150; ++frame) {
        stage.Step();
        if (frame % 30 == 29) bodies[size_t(frame / 30)]->SetVelocity({0, 2, 1});
        ForEachPair(bodies, [&](const Pair& pair) { compare(pair.a->placed, pair.b->placed); });
    }
    EXPECT_GT(farApart, 1000);
    EXPECT_GT(near, 1000);
}

/// Real steps: a heap of boxes and capsules, and two figures thrown down limp onto it and the ground, so that boxes
/// touch boxes, capsules boxes and capsules one another, points come and go and manifolds fill. Every point is made in
/// its slot and again by Bullet's own in a copy of the manifold, and every field must come out the same.
TEST(ContactPoints, ComeOutAsBulletsOwnOnEveryStepOfAHeapAndFallingFigures) {
    Stage stage;
    const std::vector<RigidBody*> heap = BuildHeap(stage);
    std::vector<FullBodyIK*> figures{&AddFigure(stage, {0.2f, 0.3f, -0.5f}), &AddFigure(stage, {-0.3f, 0.6f, 0.4f})};
    stage.Step(3);
    for (size_t i = 0; i < figures.size(); ++i) {
        figures[i]->SetEnabled(false);
        const Vec3 push = Euler(0, 150.0f * float(i) + 20.0f, 0) * kForward;
        for (const Ref<RigidBody> body : figures[i]->GetComponentsInChildren<RigidBody>()) {
            body->SetKinematic(false);
            body->SetVelocity(push * (body->Position().y + 0.3f) * 2.0f);
        }
    }

    ContactPoints::Comparison comparison;
    ContactPoints::comparing = &comparison;
    for (int frame = 0; frame < 216; ++frame) {
        stage.Step();
        if (frame % 40 == 39) heap[size_t(frame / 40)]->SetVelocity({0, 2, 1});
    }
    ContactPoints::comparing = nullptr;
    EXPECT_EQ(comparison.apart, 0) << comparison.first;
    EXPECT_GT(comparison.points, 20'000);
    EXPECT_GT(comparison.inPlace, 15'000);
    EXPECT_GT(comparison.points - comparison.inPlace, 200) << "new points, left to Bullet's own";
}

}  // namespace
}  // namespace qh::physics
