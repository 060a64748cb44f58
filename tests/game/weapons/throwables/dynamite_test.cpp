/*
 * Tests dynamite: what lights it, what puts it out, how long it burns and how its blast hurts what
 * is near. The fuse runs on game time, so the tests note the time of lighting or grabbing and run
 * the stage until the stick is gone. Sticks differ in their lighting mode, which decides whether
 * the trigger, the grab or the throw starts the fuse.
 */
#include "game/weapons/throwables/dynamite.h"
#include "bench.h"
#include "engine/physics/rigid_body.h"

namespace qh {
namespace {

using enum Controller;

class Sticks : public testing::Test {
protected:
    void SetUp() override {
        EnterRange(stage);
        stick = OnBench<Dynamite>("Dynamite");
    }
    /// Wherever it fell.
    void Regrab() {
        // Hands the stick over directly, with the grip already closed, so the hand need not be
        // moved to where the stick lies.
        player.State()[Right].grip = 1.0f;
        HandOf(Right).PickupItem(stick);
    }
    bool Exploded() const { return !stick || !stick->GetObject().IsActive(); }

    Stage stage;
    Player player;
    Ref<Dynamite> stick;
};

TEST_F(Sticks, TheBlastFallsOffWithDistanceAndHurtsEachDamageableOnce) {
    const std::pair<float, float> table[] = {{0, 80}, {0.5f, 79}, {0.75f, 72}, {1, 57}, {1.25f, 37}, {1.6f, 24}};
    std::vector<Ref<Dummy>> dummies;
    for (const auto& [metres, damage] : table) {
        // The farthest lies outside the blast, and only its collider reaches in.
        dummies.push_back(AddDummy(stage, stick->Position() + kUp * metres, metres > 1.5f ? 0.2f : 0.05f));
    }
    Dummy& twoParts = AddDummy(stage, stick->Position() + kDown * 0.5f);
    // With its local pose kept, the child sits at the dummy's centre. The blast then meets two
    // colliders of one damageable, which must still take a single hit.
    stage.Add(R"({"SphereCollider": {"radius": 0.05}, "layer": "Flesh"})")
        .SetParent(twoParts.GetObject(), Keep::LocalPose);

    DamageParams shot(nullptr, WeaponType::Hellfire, 35, kZero, stick->Position());
    EXPECT_TRUE(stick->OnDamaged(shot));
    ASSERT_TRUE(stage.RunUntil([&] { return Exploded(); }, 0.5f));
    for (size_t i = 0; i < dummies.size(); ++i) {
        ASSERT_EQ(dummies[i]->hits.size(), 1u) << table[i].first;
        const DamageParams& hit = dummies[i]->hits[0];
        EXPECT_EQ(hit.damage, table[i].second) << table[i].first;
        EXPECT_EQ(hit.weapon, WeaponType::Dynamite);
        EXPECT_EQ(hit.type, EDamageType::Explosive);
        EXPECT_TRUE(hit.ownerOnly);
        EXPECT_EQ(hit.explosionRadius, 1.5f);
        EXPECT_EQ(hit.explosionForce, 12.0f);
        EXPECT_FALSE(hit.cause) << "nobody threw it";
    }
    EXPECT_EQ(twoParts.hits.size(), 1u);
    EXPECT_TRUE(IsHeard("impacts/explosion"));
}

TEST_F(Sticks, TheTriggerLightsItAndItBurstsAfterItsFuseInTheThrowersName) {
    TakeFromBench(player, *stick);
    player.Rest(Right);
    EXPECT_FALSE(stick->IsLit());
    player.Pull(Right);
    EXPECT_TRUE(stick->IsLit());
    EXPECT_TRUE(IsHeard("throwables/fuse"));
    EXPECT_EQ(stick->AttackerViewID(), AvatarPlayer::GetLocalAvatar()->ViewID());

    const float litAt = Time::Now();
    player.Throw(Right, {0, 1, -2});
    // The dummy is added only late in the fuse, where the stick has got to by then, so that it
    // takes the full 80 of a blast at no distance.
    ASSERT_TRUE(stage.RunUntil([&] { return Time::Now() > litAt + 2.5f; }));
    ASSERT_FALSE(Exploded());
    Dummy& dummy = AddDummy(stage, stick->Position(), 0.3f);
    ASSERT_TRUE(stage.RunUntil([&] { return Exploded(); }, 1.0f));
    // Counted from the lighting; the throw does not restart the fuse.
    EXPECT_NEAR(Time::Now() - litAt, 3.0f, 0.05f);
    ASSERT_EQ(dummy.hits.size(), 1u);
    EXPECT_EQ(dummy.hits[0].damage, 80.0f);
    EXPECT_EQ(dummy.hits[0].cause, AvatarPlayer::GetLocalAvatar());
}

TEST_F(Sticks, PickingALitStickUpPutsItOut) {
    TakeFromBench(player, *stick);
    player.Pull(Right);
    player.Release(Right);
    ASSERT_TRUE(stick->IsLit());
    Regrab();
    EXPECT_FALSE(stick->IsLit());
    // Outlasts the 3 second fuse, so a stick that had only stopped looking lit would burst here.
    stage.Run(3.5f);
    EXPECT_FALSE(Exploded());
}

TEST_F(Sticks, ThrowLitSticksLightAsTheyLeaveTheHand) {
    Dynamite& other = OnBench<Dynamite>("ThrowLitDynamite");
    TakeFromBench(player, other);
    player.Pull(Right);
    // In this mode the trigger only readies the stick, if anything; the fuse starts when it leaves
    // the hand.
    EXPECT_FALSE(other.IsLit());
    player.Throw(Right, {0, 2, -2});
    EXPECT_TRUE(other.IsLit());
}

TEST_F(Sticks, AStickLitByTheGrabBurnsAtHalfItsFuseWhenGrabbedAgain) {
    // Must be set before the stick is taken, since the grab itself does the lighting.
    stick->lightingMode = Dynamite::LightingMode::OnGrab;
    TakeFromBench(player, *stick);
    EXPECT_TRUE(stick->IsLit());
    player.Release(Right);
    stage.Run(1.0f);
    Regrab();
    const float regrabbed = Time::Now();
    ASSERT_TRUE(stage.RunUntil([&] { return Exploded(); }, 3.0f));
    // After 1 second on the ground the first fuse would have 2 seconds left. Bursting after 1.5
    // shows that the second grab set a new time, half of the full 3.
    EXPECT_NEAR(Time::Now() - regrabbed, 1.5f, 0.1f);
}

TEST_F(Sticks, ALobbedStickIsHeardComingAndLandsOnItsMark) {
    TakeFromBench(player, *stick);
    const Vec3 mark = stick->Position() + kForward * 3.0f;
    stick->Launch(HandOf(Right), 45.0f, 9.81f, mark, false);
    EXPECT_FALSE(HandOf(Right).CurrentItem());
    // Opens the grip so that the hand does not take the stick back as it leaves.
    player.State()[Right].grip = 0.0f;
    EXPECT_TRUE(IsHeard("throwables/incoming"));
    // Over 3 metres at 45 degrees, a lob under 9.81 leaves at about 5.4 metres a second and flies
    // for about 0.8 seconds, so it has landed by now.
    stage.Run(1.0f);
    EXPECT_THAT(stick->Position(), IsNear(mark, 0.07f));
    EXPECT_FALSE(stick->IsLit()) << "a lob lights nothing by itself";
}

}  // namespace
}  // namespace qh
