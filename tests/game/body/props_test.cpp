/*
 * Runs hats and a hand model through simulated frames and checks where they end up. A worn hat
 * rides its head as a kinematic body on a layer that rays ignore; a kill starts a delay, after
 * which it leaves its parent and moves under physics, and a reset returns it to its worn pose. The
 * Hats fixture calls OnKill and OnReset on a lone hat, while the avatar test reaches the hat
 * through the body's Kill and Respawn. Worn poses are read after the first frames, because a hat
 * that has not started ignores a reset.
 */
#include "body.h"
#include "engine/animation/animator.h"
#include "engine/physics/rigid_body.h"
#include "game/body/builders/avatar_builder.h"
#include "game/body/props/hat.h"
#include "game/body/props/magic_hands.h"
#include "support/stage.h"

namespace qh {
namespace {

using namespace testing;

/// A head that glides along at 2 m/s, wearing the figures' hat.
class Hats : public Test {
protected:
    Hats()
        : head(stage.Add(R"({"name": "Head", "position": [0, 1.7, 0], "RigidBody": {"useGravity": false},
                             "children": [{"template": "Humanoid/Hat"}]})")),
          hat(*head.GetComponentInChildren<Hat>()),
          hatBody(*hat.GetComponent<RigidBody>()) {
        // With gravity off the head keeps this speed, which fixes the toss speed expected later:
        // half of 2 is 1 m/s.
        head.GetComponent<RigidBody>()->SetVelocity({2, 0, 0});
    }

    // Declared first, since members are initialised in declaration order and the three references
    // below come from objects that the stage makes.
    Stage stage;
    Object& head;
    Hat& hat;
    RigidBody& hatBody;
};

TEST_F(Hats, ALethalHitTossesTheHatWithHalfTheHeadsSpeedAndARespawnPutsItBack) {
    stage.Run(0.3f);
    const Vec3 worn = hat.GetObject().LocalPosition();
    EXPECT_EQ(hat.GetObject().GetLayer(), Layer::IgnoreRaycast);

    hat.OnKill();
    const float killed = Time::Now();
    ASSERT_TRUE(stage.RunUntil([&] { return !hat.GetObject().Parent(); }, 1.0f));
    EXPECT_NEAR(Time::Now() - killed, hat.tossDelay, 0.02f);
    EXPECT_THAT(hatBody.Velocity(), IsNear({1, 1, 0}, 0.05f)) << "half of the head's 2 m/s, and 1 m/s up";
    EXPECT_FALSE(hatBody.IsKinematic());
    EXPECT_EQ(hat.GetObject().GetLayer(), Layer::Default);

    const float tossedAt = hat.Position().y;
    stage.Run(2.0f);
    // In 2 s the head covers 4 m, while a hat that kept its 1 m/s would cover 2 m, so a gap over
    // 1.5 m must open.
    EXPECT_GT(Distance(hat.Position(), head.Position()), 1.5f) << "the head has gone on without it";
    EXPECT_LT(hat.Position().y, tossedAt) << "it floats down, its brim braking it";

    hat.OnReset();
    EXPECT_EQ(hat.GetObject().Parent(), &head);
    EXPECT_THAT(hat.GetObject().LocalPosition(), IsNear(worn));
    EXPECT_TRUE(hatBody.IsKinematic());
    EXPECT_EQ(hat.GetObject().GetLayer(), Layer::IgnoreRaycast);
    stage.Run(0.5f);
    EXPECT_THAT(hat.GetObject().LocalPosition(), IsNear(worn)) << "and stays on";
}

TEST_F(Hats, AHatStaysWornWhenKilledInactiveOrResetBeforeItsStart) {
    // Moved away from the template's pose, so that a reset which wrote any other pose would show.
    hat.GetObject().SetLocalPosition({0, 0.3f, 0});
    hat.OnReset();
    EXPECT_THAT(hat.GetObject().LocalPosition(), IsNear({0, 0.3f, 0})) << "not yet started";

    hat.GetObject().SetActive(false);
    hat.OnKill();
    stage.Run(0.5f);
    EXPECT_EQ(hat.GetObject().Parent(), &head);
    EXPECT_TRUE(hatBody.IsKinematic());
}

TEST_F(Hats, ATossedHatThatLandsComesToRestAndSleeps) {
    // A box 1 m high centred at -0.5 has its top at y = 0, so a landed hat must lie close to 0,
    // below the 0.2 checked.
    stage.Add(R"({"position": [0, -0.5, 0], "BoxCollider": {"size": [40, 1, 40]}})");
    head.SetPosition({0, 0.4f, 0});
    hat.OnKill();
    ASSERT_TRUE(stage.RunUntil([&] { return !hatBody.IsKinematic(); }, 1.0f));
    EXPECT_TRUE(stage.RunUntil([&] { return hatBody.IsSleeping(); }, 6.0f))
        << "the air no longer turns it on the ground";
    const Vec3 landed = hat.Position();
    EXPECT_LT(landed.y, 0.2f);
    stage.Run(1.0f);
    EXPECT_TRUE(hatBody.IsSleeping());
    EXPECT_EQ(hat.Position(), landed);
}

TEST(WornHats, TheHatThatAVariationShowsFliesOffAtALethalHitAndIsBackOnAtRespawn) {
    Stage stage;
    AvatarBody& body = AddBody(stage);
    body.Model()->GetComponent<AvatarBuilder>()->SetupCharacter(nullptr, CharacterVariation::Sheriff_01);
    body.Spawn(nullptr, 1.78f, false);
    stage.Step(2);
    Object& head = BoneOf(body, HumanoidBone::Head);
    Object& hat = *head.Find("Hat_Lawman");
    ASSERT_TRUE(hat.IsActive() && !head.Find("Hat")->IsActiveSelf());
    const Vec3 worn = hat.LocalPosition();
    EXPECT_EQ(hat.GetLayer(), Layer::IgnoreRaycast) << "kept out of rays while worn";

    body.Kill(Vec3(0, 0, 2));
    // Checked at 0.1 s and again at 0.4 s after the kill, so the toss has to fall between the two.
    stage.Run(0.1f);
    EXPECT_EQ(hat.Parent(), &head) << "a moment on the falling head first";
    stage.Run(0.3f);
    EXPECT_FALSE(hat.Parent());
    EXPECT_FALSE(hat.GetComponent<RigidBody>()->IsKinematic());
    EXPECT_TRUE(head.Find("Hat")) << "only the hat that shows flies";
    stage.Run(2.0f);
    EXPECT_GT(Distance(hat.Position(), head.Position() + Vec3(0, 0.15f, 0)), 0.2f) << "it has landed apart";

    body.Respawn(nullptr);
    stage.Step(2);
    EXPECT_EQ(hat.Parent(), &head);
    EXPECT_THAT(hat.LocalPosition(), IsNear(worn));
    EXPECT_TRUE(hat.GetComponent<RigidBody>()->IsKinematic());
    EXPECT_EQ(hat.GetLayer(), Layer::IgnoreRaycast);
}

TEST(MagicHands, AGunGripShiftsTheHandModelAndLettingGoBringsItBack) {
    Stage stage;
    Object& hand = stage.Add(R"({"name": "Hand", "position": [0.1, 0.2, 0.3], "rotation": [0, 0, 10],
        "Animator": {"controller": "Hand"}, "MagicHands": {"gunGripOffset": [0, -0.02, 0.05], "gunGripAngles": [10, 0, 0]}})");
    Animator& animator = *hand.GetComponent<Animator>();
    // The order matters: pose 7 takes the grip offsets from the scene text, and pose 1 must then
    // bring back the pose the hand was made with.
    for (const auto& [pose, position, angles] : {std::tuple{7, Vec3(0, -0.02f, 0.05f), Vec3(10, 0, 0)},
                                                 std::tuple{1, Vec3(0.1f, 0.2f, 0.3f), Vec3(0, 0, 10)}}) {
        animator.SetInteger("HandPose", pose);
        stage.Run(0.15f);
        EXPECT_THAT(hand.LocalPosition(), IsNear(position)) << pose;
        EXPECT_TRUE(Approximately(hand.LocalRotation(), Euler(angles))) << pose;
    }
}

}  // namespace
}  // namespace qh
