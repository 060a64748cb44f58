#include "game/weapons/throwables/bottle.h"
#include "bench.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"

namespace qh {
namespace {

using enum Controller;

class Bottles : public testing::Test {
protected:
    void SetUp() override {
        EnterRange(stage);
        bottle = OnBench<ThrowableBottle>("Bottle");
    }

    Stage stage;
    Player player;
    Ref<ThrowableBottle> bottle;
};

TEST_F(Bottles, OnlyAKnockHarderThanItsShatterImpulseBreaksIt) {
    static_cast<Component&>(*bottle).OnCollisionEnter(Knock({0, 4, 0}));
    stage.Step();
    EXPECT_TRUE(bottle && bottle->GetObject().IsActive());
    EXPECT_FALSE(IsHeard("impacts/glass"));

    static_cast<Component&>(*bottle).OnCollisionEnter(Knock({0, -4.01f, 0}));
    EXPECT_TRUE(IsHeard("impacts/glass"));
    EXPECT_TRUE(stage.RunUntil([&] { return !bottle || !bottle->GetObject().IsActive(); }, 0.5f));
    EXPECT_EQ(Network::CallCounts().at("OnNetworkThrowableMsg"), 1);
}

TEST_F(Bottles, AHeldBottleIsDrawnToTheHandAndOnlyBodiesThatItMeetsLoosenThePull) {
    TakeFromBench(player, *bottle);
    ASSERT_EQ(bottle->CurrentHand(), &HandOf(Right));
    EXPECT_FALSE(bottle->GetObject().Parent()) << "it stays a body of its own";
    EXPECT_FALSE(bottle->itemRB()->IsKinematic());

    // Lifted clear of the bench, the pull closes at most 7 cm a physics step, and the mesh follows the hand only
    // once the pull is whole again.
    player.Reach(Right, bottle->Position() + kUp * 0.3f);
    float mostPerFrame = 0.0f;
    bool mappedEarly = false;
    for (int frame = 0; frame < 40; ++frame) {
        const Vec3 before = bottle->Position();
        stage.Step();
        mostPerFrame = std::max(mostPerFrame, Distance(before, bottle->Position()));
        mappedEarly = mappedEarly || (bottle->MappingWeight() > 0.0f && bottle->ContactWeight() < 1.0f);
    }
    EXPECT_LE(mostPerFrame, 2 * 0.07f + 1e-3f);
    EXPECT_FALSE(mappedEarly);
    EXPECT_EQ(bottle->ContactWeight(), 1.0f);
    EXPECT_GT(bottle->MappingWeight(), 0.9f);

    // A wall only turns the mesh back onto the body; a crate in the way weakens the pull too.
    Component& contacts = *bottle;
    contacts.OnCollisionStay(Knock({0, 0, 0.1f}));
    EXPECT_EQ(bottle->ContactWeight(), 1.0f);
    EXPECT_EQ(bottle->MappingWeightTarget(), 0.0f);
    const Ref<RigidBody> crate = stage.Add<RigidBody>(R"({"RigidBody": {}, "position": [0, -50, 0]})");
    contacts.OnCollisionStay(Knock({0, 0, 0.1f}, crate));
    EXPECT_NEAR(bottle->ContactWeight(), 0.9f, 1e-5f);

    player.Release(Right);
    EXPECT_FALSE(bottle->CurrentHand());
    EXPECT_TRUE(bottle->GetObject().IsActive());
}

// Turned since it took the bottle and then held still, the hand holds the bottle still: the joint measures the hand
// pose from the hand's body, not from where the hand was at the grab.
TEST_F(Bottles, AHeldBottleStaysStillInAStillHand) {
    TakeFromBench(player, *bottle);
    player.Reach(Right, bottle->Position() + kUp * 0.3f);
    stage.Run(0.5f);
    player.Aim(Right, bottle->Position() + Vec3(2, 1, 0));
    stage.Run(1.0f);
    ASSERT_EQ(bottle->CurrentHand(), &HandOf(Right));
    ASSERT_EQ(bottle->MappingWeight(), 1.0f) << "the pull is not whole yet";
    const Ref<AttachPoint> hand = bottle->CurrentAttachPoint();
    ASSERT_TRUE(hand);
    const auto inHand = [&] { return Inverse(hand->Rotation()) * bottle->Rotation(); };
    const Quat start = inHand();
    const Vec3 at = hand->GetObject().InverseTransformPoint(bottle->Position());
    float mostTurned = 0.0f;
    for (int frame = 0; frame < 72; ++frame) {
        stage.Step();
        mostTurned = std::max(mostTurned, Angle(start, inHand()));
    }
    EXPECT_LT(mostTurned, 2.0f) << "degrees that it turned in the hand";
    EXPECT_THAT(hand->GetObject().InverseTransformPoint(bottle->Position()), IsNear(at, 0.01f));
}

// Thrown on an arc from a hand, as a lobber throws it, nothing pulls it back: it flies to the point aimed at.
TEST_F(Bottles, ALaunchedBottleFliesItsArcClearOfTheHand) {
    TakeFromBench(player, *bottle);
    player.Reach(Right, bottle->Position() + kUp * 0.3f);
    stage.Run(1.0f);
    ASSERT_EQ(bottle->CurrentHand(), &HandOf(Right));
    ASSERT_EQ(bottle->MappingWeight(), 1.0f) << "the pull is not whole yet";
    const Vec3 target = bottle->Position() + Vec3(0, 0, 3);
    bottle->Launch(bottle->CurrentAttachPoint(), 45.0f, 9.81f, target, false);
    EXPECT_FALSE(bottle->CurrentHand());
    player.Release(Right);  // so as not to take it back as it leaves
    stage.Run(1.0f);
    EXPECT_TRUE(bottle->itemRB()->IsKinematic());
    EXPECT_THAT(bottle->Position(), IsNear(target, 0.07f));
    EXPECT_FALSE(bottle->GetComponent<SixAxisJoint>()) << "the joint to the hand outlived the throw";
}

}  // namespace
}  // namespace qh
