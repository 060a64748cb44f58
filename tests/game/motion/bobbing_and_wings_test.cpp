/*
 * Exercises two small motion components: one that moves an object up and down on a sine of the
 * game's clock, and one that brakes a body moving against its axis and sets it turning. Each test
 * steps a bare stage and reads the resulting position or velocity.
 */
#include "engine/physics/rigid_body.h"
#include "engine/scene/time.h"
#include "game/motion/bobbing_object.h"
#include "game/motion/wing.h"
#include "support/stage.h"

namespace qh {
namespace {

TEST(BobbingObjects, BobInStepRoundWhereTheyWereSwitchedOn) {
    Stage stage;
    BobbingObject& bob = stage.Add<BobbingObject>(R"({"position": [1, 2, 3], "BoxCollider": {},
        "BobbingObject": {"speed": 2, "magnitude": 0.5}})");
    BobbingObject& still = stage.Add<BobbingObject>(R"({"position": [0, 1, 0], "BobbingObject": {"magnitude": 0}})");
    const Ref<RigidBody> body = bob.GetComponent<RigidBody>();
    ASSERT_TRUE(body) << "a collider that moves gets a kinematic body";
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(body->useGravity);
    EXPECT_FALSE(still.GetComponent<RigidBody>()) << "nothing to collide, no body";
    for (int frame = 0; frame < 50; ++frame) {
        stage.Step();
        // The phase comes from the global clock, not from the time of switching on, so objects of
        // equal speed move together. Here y swings between 1.5 and 2.5.
        EXPECT_THAT(bob.GetObject().LocalPosition(),
                    IsNear(Vec3(1, 2 + std::sin(2.0f * Time::Now()) * 0.5f, 3), 1e-4f));
        EXPECT_EQ(still.GetObject().LocalPosition(), Vec3(0, 1, 0));
    }
    const Vec3 displaced = bob.GetObject().LocalPosition();
    bob.SetEnabled(false);
    bob.SetEnabled(true);
    EXPECT_EQ(bob.startingLocalPosition, displaced) << "switched on again, it bobs round where it stood";
}

TEST(Wings, BrakeMotionAgainstTheirAxisAndTurn) {
    Stage stage;
    // The cases are motion against the axis, along it, and rest. A single step has to take the
    // first from 2 m/s to below 1.5.
    for (const auto& [velocity, braked] : {std::pair{Vec3(0, -2, 0), true}, {Vec3(0, 2, 0), false}, {kZero, false}}) {
        Wing& wing = stage.Add<Wing>(R"({"RigidBody": {"useGravity": false, "angularDrag": 0}, "SphereCollider": {},
            "Wing": {"drag": 0.5, "wind": 10}})");
        RigidBody& body = *wing.r;
        body.SetVelocity(velocity);
        stage.Step();
        if (braked) {
            EXPECT_LT(std::abs(body.Velocity().y), 1.5f) << "against the axis it is braked";
        } else {
            EXPECT_NEAR(body.Velocity().y, velocity.y, 1e-3f) << "along it, not";
        }
        EXPECT_GT(Length(body.AngularVelocity()), 0.0f) << "and it turns, even at rest";
        // Every wing is placed at the same spot, so the last one goes before the next arrives, or
        // their spheres would overlap.
        Destroy(wing.GetObject());
    }
}

}  // namespace
}  // namespace qh
