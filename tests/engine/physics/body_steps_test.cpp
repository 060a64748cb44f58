#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/ik/full_body_ik.h"
#include "engine/physics/internal/body.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "falling_figures.h"
#include "support/stage.h"

namespace qh::physics {
namespace {

/// Real steps: figures that fall limp onto one another and onto a living one whose limbs the animation carries, boxes
/// that tumble onto the pile, one kept from turning about two axes and one from moving along one, one spun and one
/// thrown past the limits of their motion, and one that the game carries about while it is awake. Every body's motion
/// of each step is set both ways from the same start and must come out the same to the bit; the inertia kept must be
/// Bullet's, and every body that a follow of its shapes takes as pulled must sit where it was last seen.
TEST(BodySteps, ComeOutAsSetOneByOneToTheBitOnAPileOfRagdollsAndBoxes) {
    Stage stage;
    AddGround(stage);
    const auto figure = [&](Vec3 position) -> FullBodyIK& { return AddFigure(stage, position); };
    FullBodyIK& living = figure({0, 0, 0});
    std::vector<FullBodyIK*> falling{&figure({0.3f, 0, -0.6f}), &figure({-0.4f, 0, 0.7f})};
    stage.Step(3);
    for (size_t i = 0; i < falling.size(); ++i) {
        falling[i]->SetEnabled(false);
        const auto joints = falling[i]->GetComponentsInChildren<SixAxisJoint>();
        for (size_t j = 1; j < joints.size(); ++j) joints[j]->slerpDrive = JointDrive{3.0f, 0.3f, 10.0f};
        const Vec3 push = Euler(0, 150.0f * float(i), 0) * kForward;
        for (const Ref<RigidBody> body : falling[i]->GetComponentsInChildren<RigidBody>()) {
            body->SetKinematic(false);
            body->SetVelocity(push * body->Position().y * 1.5f);
        }
    }
    std::vector<RigidBody*> boxes;
    for (int i = 0; i < 7; ++i) {
        const char* freeze = i == 4   ? R"("freezeRotation": [true, false, true])"
                             : i == 5 ? R"("freezePosition": [false, false, true])"
                                      : "";
        boxes.push_back(&stage.Add<RigidBody>(fmt::format(
            R"({{"position": [{}, {}, {}], "rotation": [{}, {}, 0], "RigidBody": {{{}}},
                "BoxCollider": {{"size": [0.3, 0.2, 0.4]}}}})",
            0.3f * float(i % 3) - 0.3f, 1.8f + 0.3f * float(i), 0.2f * float(i % 2), 20 * i, 35 * i, freeze)));
    }
    boxes[1]->SetAngularVelocity({0, 200, 40});  // past its greatest spin
    boxes[2]->SetVelocity({3, 1400, 0});         // past the greatest speed of all
    RigidBody& carried = *boxes[6];

    Body::Comparison comparison;
    Body::comparing = &comparison;
    for (int frame = 0; frame < 216; ++frame) {
        if (frame % 20 == 0) carried.GetObject().SetPosition({2.0f + 0.01f * float(frame), 1.0f, -1.0f});
        stage.Step();
    }
    Body::comparing = nullptr;
    EXPECT_EQ(comparison.apart, 0) << comparison.first;
    EXPECT_GT(comparison.steps, 5'000);
    EXPECT_GT(comparison.pulled, 3'000);
    EXPECT_TRUE(living.IsEnabled());
    EXPECT_LT(Length(boxes[2]->Velocity()), 1000.0f);  // held to it, and slowed by its climb since
    EXPECT_GT(Length(boxes[2]->Velocity()), 900.0f);
}

}  // namespace
}  // namespace qh::physics
