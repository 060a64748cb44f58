#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/animation/ik/full_body_ik.h"
#include "engine/physics/internal/world.h"
#include "engine/physics/rigid_body.h"
#include "falling_figures.h"
#include "support/stage.h"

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

                const TurnAxes axes = AxesOf(turn);
                const glm::mat3 matrix(turn);
                for (int axis = 0; axis < 3; ++axis) {
                    EXPECT_EQ(std::memcmp(&axes[axis], &matrix[axis], sizeof matrix[axis]), 0);
                    EXPECT_EQ(axes[axis].w, 0.0f);
                }
                const Bounds ours = TurnedBounds(position, turn, local, roundness);
                const Bounds glms = TurnedBoundsOneAtATime(position, turn, local, roundness);
                EXPECT_EQ(std::memcmp(&ours.center, &glms.center, sizeof ours.center), 0);
                EXPECT_EQ(std::memcmp(&ours.extents, &glms.extents, sizeof ours.extents), 0);
            }
        }
    }
}

/// Real frames: a figure that falls limp and a living one whose limbs the animation carries, and boxes below parents
/// that are turned and scaled unevenly, turning and scaled again as they go. Each shape's bounds, from the axes that it
/// keeps, must be those through glm's matrix of its turn, and the scale along its axes the object's own.
TEST(ShapeBounds, KeptAxesGiveTheBoundsAndTheScaleOfEachShapeToTheBitOnRealFrames) {
    Stage stage;
    AddGround(stage);
    const auto figure = [&](Vec3 position) -> FullBodyIK& { return AddFigure(stage, position); };
    std::vector<Object*> tops{&figure({0, 0, 0}).GetObject(), &figure({0.3f, 0, -0.6f}).GetObject()};
    stage.Step(3);
    tops[1]->GetComponent<FullBodyIK>()->SetEnabled(false);
    for (const Ref<RigidBody> body : tops[1]->GetComponentsInChildren<RigidBody>()) {
        body->SetKinematic(false);
        body->SetVelocity(kForward * body->Position().y);
    }
    for (int i = 0; i < 3; ++i) {
        Object& parent = stage.Add(fmt::format(
            R"({{"position": [3, {}, 0], "rotation": [{}, {}, 10], "scale": [{}, 0.7, 1.3], "children": [
                {{"position": [0.2, 0, 0.1], "rotation": [15, 0, {}], "BoxCollider": {{"size": [0.3, 0.2, 0.4]}}}},
                {{"rotation": [0, 30, 0], "CapsuleCollider": {{"radius": 0.1, "height": 0.5}}, "RigidBody": {{}}}}]}})",
            1.0f + float(i), 25 * i, 40 * i, 0.5f + float(i), 70 * i));
        tops.push_back(&parent);
    }

    int shapes = 0;
    for (int frame = 0; frame < 120; ++frame) {
        for (size_t i = 2; i < tops.size(); ++i) {
            tops[i]->SetLocalRotation(tops[i]->LocalRotation() * Euler(0.7f, 1.1f * float(i), 0.3f));
            tops[i]->SetLocalScale(tops[i]->LocalScale() * 1.001f);
        }
        stage.Step();
        for (Object* top : tops) {
            for (const Ref<Collider> collider : top->GetComponentsInChildren<Collider>()) {
                const Shape& shape = TheWorld().Current(Shape::Of(*collider));
                const Object& object = collider->GetObject();
                const Vec3 scale = ScaleAlong(object, shape.axes);
                const Vec3 objects = object.WorldScale();
                ASSERT_EQ(std::memcmp(&scale, &objects, sizeof scale), 0) << collider->DebugName();
                const Bounds kept = shape.WorldBounds();
                const Bounds glms = TurnedBoundsOneAtATime(shape.position, shape.rotation, shape.volume->bounds,
                                                           shape.volume->roundness);
                ASSERT_EQ(std::memcmp(&kept.center, &glms.center, sizeof kept.center), 0) << collider->DebugName();
                ASSERT_EQ(std::memcmp(&kept.extents, &glms.extents, sizeof kept.extents), 0) << collider->DebugName();
                ++shapes;
            }
        }
    }
    EXPECT_GT(shapes, 120 * 30);
}

}  // namespace
}  // namespace qh::physics
