#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/animation/ik/full_body_ik.h"
#include "engine/physics/internal/world.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "falling_figures.h"
#include "support/stage.h"

#if defined(__SSE2__)
namespace qh::physics {
namespace {

/// Real steps: limp figures that fall onto one another, onto a living one whose bodies the animation carries and down a
/// slope; boxes, capsules and a box kept from turning about two axes tumbling onto the pile; balls that bounce off the
/// ground fast enough to be thrown back, and others that roll and slide to rest. Every step's contacts are set up both
/// ways from the same start, and every byte of the rows, of the bodies' warm start and of the points' friction
/// directions must be the same; so must the passes over them and what they write back.
TEST(ContactRows, AreBulletsOwnToTheBitOnAPileOfRagdollsBoxesAndBalls) {
    Stage stage;
    AddGround(stage);
    stage.Add(R"({"position": [3, 0.5, 0], "rotation": [0, 0, 25], "BoxCollider": {"size": [4, 0.2, 3]}})");
    const auto figure = [&](Vec3 position) -> FullBodyIK& { return AddFigure(stage, position); };
    FullBodyIK& living = figure({0, 0, 0});
    std::vector<FullBodyIK*> falling{&figure({0.3f, 0, -0.6f}), &figure({-0.4f, 0, 0.7f}), &figure({3.2f, 1.2f, 0})};
    stage.Step(3);
    for (size_t i = 0; i < falling.size(); ++i) {
        falling[i]->SetEnabled(false);
        const Vec3 push = Euler(0, 120.0f * float(i), 0) * kForward;
        for (const Ref<RigidBody> body : falling[i]->GetComponentsInChildren<RigidBody>()) {
            body->SetKinematic(false);
            body->SetVelocity(push * body->Position().y * 1.5f);
        }
    }
    for (int i = 0; i < 6; ++i) {
        const char* shape = i % 3 == 2 ? R"("CapsuleCollider": {"radius": 0.1, "height": 0.5})"
                                       : R"("BoxCollider": {"size": [0.3, 0.2, 0.4]})";
        stage.Add(fmt::format(R"({{"position": [{}, {}, {}], "rotation": [{}, {}, 0], "RigidBody": {{{}}}, {}}})",
                              0.3f * float(i % 3) - 0.3f, 1.8f + 0.3f * float(i), 0.2f * float(i % 2), 20 * i, 35 * i,
                              i == 4 ? R"("freezeRotation": [true, false, true])" : "", shape));
    }
    std::vector<RigidBody*> balls;
    for (int i = 0; i < 4; ++i) {
        const char* material = i < 2 ? R"("material": {"bounciness": 0.8, "bounceCombine": "Maximum"})"
                                     : R"("material": {"dynamicFriction": 0.3, "staticFriction": 0.4})";
        balls.push_back(&stage.Add<RigidBody>(
            fmt::format(R"({{"position": [{}, {}, -3], "RigidBody": {{}}, "SphereCollider": {{"radius": 0.15, {}}}}})",
                        -2.0f + float(i), 2.5f + 0.5f * float(i), material)));
    }
    balls[2]->SetVelocity({2.5f, 0, 0});
    balls[3]->SetAngularVelocity({0, 0, -20.0f});

    Solver::Comparison comparison;
    Solver::comparing = &comparison;
    float highestBounce = 0.0f;
    for (int frame = 0; frame < 216; ++frame) {
        stage.Step(1);
        highestBounce = std::max(highestBounce, balls[0]->Velocity().y);
    }
    Solver::comparing = nullptr;
    EXPECT_EQ(comparison.contactsApart, 0) << comparison.firstContactApart;
    EXPECT_EQ(comparison.apart, 0) << comparison.first;
    EXPECT_GT(comparison.contactSteps, 250);
    EXPECT_GT(comparison.contactRows, 20'000);
    EXPECT_GT(highestBounce, 2.0f);  // thrown back by its bounce, not only resting
    EXPECT_TRUE(living.IsEnabled());
}

}  // namespace
}  // namespace qh::physics
#endif
