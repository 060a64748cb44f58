/*
 * Checks how a shield blocks, wears, opens, vanishes and is reused, and then which of two clients
 * may change it. Damage comes from real bullets or straight through Hit, and the trigger is set in
 * the player's input state, which needs a stage step before the shield answers. A shield that is
 * spent or left lying removes itself, so the tests watch their Ref turn false. The bench's shield
 * starts at 2000 health, and the sums below count down from that.
 */
#include "game/weapons/guns/utility/shield.h"

#include "engine/animation/animator.h"
#include "engine/scene/time.h"
#include "game/weapons/range.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;
using namespace testing;

constexpr Vec3 kLongBench{-2.6f, 0.0f, 0.2f};

/// Something that counts the hits that it takes.
class Target : public Damageable {
public:
    bool OnDamaged(DamageParams& hit) override {
        damage.push_back(hit.damage);
        return true;
    }
    std::vector<float> damage;
};

Shield& ShieldOnBench() {
    for (const Ref<Grabbable>& item : Grabbable::AllItems) {
        if (item->Name() == "Shield") return *item.As<Shield>();
    }
    ThrowFault("there is no shield");
}

// Calls OnDamaged directly, with no bullet in flight, so a test can give an exact amount. The
// false result is checked on each call, whoever owns the shield.
void Hit(Shield& shield, float damage) {
    DamageParams hit(nullptr, WeaponType::Hellfire, damage, kZero, shield.Position());
    EXPECT_FALSE(shield.OnDamaged(hit)) << "it is never a target's hit";
}

class AShield : public Test {
protected:
    void SetUp() override {
        Types::Register<Target>();
        EnterRange(stage);
        player.StepTo(kLongBench);
        shield = ShieldOnBench();
        stage.Run(0.3f);
    }
    void Hold(Controller hand = Left) {
        player.Reach(hand, shield->Handle()->Position());
        // The grip has to close while the hand is at the handle; only then is the hand moved and
        // the shield turned to the wall.
        player.Grip(hand);
        player.Rest(hand);
        player.Aim(hand, kStoneWall);
        stage.Run(0.3f);
    }
    // Reads what the animator is told and not IsExpanded, so it tests what is seen. The match is
    // exact: anything short of 1 counts as shut.
    bool ShowsExpanded() const { return shield->animator->GetFloat("TriggerPull") == 1.0f; }

    Stage stage;
    Player player;
    Ref<Shield> shield;
};

// Each bullet does 35, so a shield of 70 stands at 35 after one and at 0 after two. The third
// finds no shield, and is the target's first and only hit.
TEST_F(AShield, BlocksBulletsUntilItIsSpent) {
    const Ref<Shield> small = stage.Add<Shield>(
        R"({"template": "Weapons/Shield", "position": [-3, 1.3, 4], "Shield": {"defaultHealth": 70}})");
    Target& target = stage.Add<Target>(R"({"Target": {}, "position": [-3, 1.4, 6], "layer": "Flesh",
        "SphereCollider": {"radius": 0.3}})");
    Weapon& gun = stage.Add<Weapon>(R"({"template": "Weapons/SixShooter", "position": [-3, 1.4, 2],
        "RigidBody": {"isKinematic": true}})");
    stage.Step();
    const auto shoot = [&] {
        // Taking off the muzzle's offset puts the muzzle, not the gun's origin, 4 m short of the
        // target: at z 2, with the shield at 4 and the target at 6.
        gun.GetObject().SetPosition(target.Position() - gun.Muzzle()->LocalPosition() - kForward * 4.0f);
        gun.DebugFireProjectile();
        stage.Run(0.3f);
    };
    shoot();
    EXPECT_EQ(small->Health(), 35);
    EXPECT_THAT(target.damage, IsEmpty());
    EXPECT_TRUE(IsHeard("long_guns/shield_hit")) << "its own sound on the default impact";
    shoot();
    EXPECT_EQ(small->Health(), 0);
    EXPECT_THAT(target.damage, IsEmpty());
    stage.Run(1.5f);
    EXPECT_FALSE(small) << "dissolved and gone";
    shoot();
    EXPECT_THAT(target.damage, ElementsAre(35.0f));
}

// The hits take 2000 to 501, then to 500, which is exactly a quarter and still whole, then to 1,
// where the dissolve is near 0.4 and the shield can no longer be picked up.
TEST_F(AShield, WearsThroughFromAQuarterAndIsGoneAtNone) {
    Hit(*shield, 1499);
    EXPECT_EQ(shield->Health(), 501);
    EXPECT_EQ(shield->Dissolve(), 0.0f);
    Hit(*shield, 1);
    EXPECT_EQ(shield->Dissolve(), 0.0f) << "at exactly a quarter";
    EXPECT_TRUE(shield->IsGrabbable());
    Hit(*shield, 499);
    EXPECT_EQ(shield->Health(), 1);
    EXPECT_NEAR(shield->Dissolve(), 0.4f, 0.001f);
    EXPECT_FALSE(shield->IsGrabbable()) << "too worn to pick up";

    Hit(*shield, 0.5f);
    EXPECT_EQ(shield->Health(), 1) << "the floor of half a point";
    // Three points against the one that is left end at 0, not at -2.
    Hit(*shield, 3);
    EXPECT_EQ(shield->Health(), 0);
    EXPECT_TRUE(IsHeard("long_guns/shield_dissolve"));
    // The dissolve runs on from about 0.4 by itself: past 0.6 after half a second, and the shield
    // is gone a second later.
    stage.Run(0.5f);
    EXPECT_GT(shield->Dissolve(), 0.6f);
    stage.Run(1.0f);
    EXPECT_FALSE(shield);
}

TEST_F(AShield, TheTriggerOpensItAndAGunBehindItClicks) {
    Hold(Left);
    // 0.8 leaves it shut and 0.9 opens it, so the threshold lies between them.
    player.State()[Left].trigger = 0.8f;
    stage.Step(2);
    EXPECT_FALSE(shield->IsExpanded()) << "below the threshold";
    player.State()[Left].trigger = 0.9f;
    stage.Step(2);
    EXPECT_TRUE(shield->IsExpanded());
    EXPECT_TRUE(ShowsExpanded());
    EXPECT_TRUE(IsHeard("long_guns/shield_expand"));

    Weapon& gun = GunOnBench("Punisher");
    TakeUp(player, gun, Right);
    // The muzzle's offset from the hand; taking it off a goal puts the muzzle there instead of the
    // hand, here 8 cm behind the shield.
    const Vec3 reach = gun.MuzzlePosition() - HandOf(Right).Position();
    player.Reach(Right, shield->Position() - shield->GetObject().Forward() * 0.08f - reach);
    stage.Step(2);
    EXPECT_TRUE(HandOf(Right).ForceDryFire()) << "its muzzle is behind the shield";
    player.Reach(Right, shield->Position() + shield->GetObject().Right() * 0.7f);
    stage.Step(2);
    EXPECT_FALSE(HandOf(Right).ForceDryFire());

    player.State()[Left].trigger = 0.0f;
    stage.Step(2);
    EXPECT_FALSE(ShowsExpanded());

    // The trigger is up and the shield shows shut, yet a muzzle behind it still clicks.
    player.Reach(Right, shield->Position() - shield->GetObject().Forward() * 0.08f - reach);
    stage.Step(2);
    ASSERT_TRUE(HandOf(Right).ForceDryFire());
    // No step follows before the check, so switching the shield off has to free the gun at once.
    shield->GetObject().SetActive(false);
    EXPECT_FALSE(HandOf(Right).ForceDryFire()) << "a shield put away leaves the gun free";
}

// The two rests add up to 28.9 s without any dissolve, so taking the shield up starts the count
// afresh. It begins to go between 14.9 and 15.1 s after the second release.
TEST_F(AShield, PutDownItGoesUnlessItIsTakenUpAgain) {
    Hold(Left);
    player.Release(Left);
    stage.Run(14.0f);
    Hold(Left);
    player.Release(Left);
    stage.Run(14.9f);
    ASSERT_TRUE(shield);
    EXPECT_EQ(shield->Dissolve(), 0.0f);
    stage.Run(0.2f);
    EXPECT_GT(shield->Dissolve(), 0.0f);
    stage.Run(1.5f);
    EXPECT_FALSE(shield);
}

TEST_F(AShield, OpensAtFullSpeedInSlowMotion) {
    Time::SetScale(0.25f);
    stage.Step();
    // At a scale of 0.25 the animator runs at 4, which cancels the slow motion.
    EXPECT_EQ(shield->animator->speed, 1.0f / Time::Scale());
    EXPECT_GT(shield->animator->speed, 3.0f);
    // The scale is set on Time itself and not on this stage, so it is put back for whatever runs
    // next.
    Time::SetScale(1.0f);
}

TEST_F(AShield, AReusedShieldComesBackWholeShutAndGrabbable) {
    Hold(Left);
    player.State()[Left].trigger = 1.0f;
    stage.Step(2);
    // Leaves 10 of 2000, well under a quarter, so the shield is worn, open and not grabbable
    // before it is switched off and on.
    Hit(*shield, 1990);
    player.Release(Left);
    stage.Step(2);
    shield->GetObject().SetActive(false);
    shield->GetObject().SetActive(true);
    EXPECT_EQ(shield->Health(), 2000);
    EXPECT_EQ(shield->Dissolve(), 0.0f);
    EXPECT_FALSE(ShowsExpanded());
    EXPECT_TRUE(shield->IsGrabbable());
}

/// Client 1 holds the shield, and client 0 watches.
class TwoWithAShield : public Test {
protected:
    void SetUp() override {
        room.Each([&](Stage& stage) {
            EnterRange(stage);
            shield = ShieldOnBench();
        });
        ASSERT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }));
        room.On(1, [&] {
            player.StepTo(kLongBench);
            player.Reach(Left, shield->Handle()->Position());
            player.Grip(Left);
            player.Rest(Left);
        });
        // The tests depend on client 1 being the owner, so none starts before that is known.
        ASSERT_TRUE(room.Until([&] { return shield->CurrentOwner() != nullptr; }));
    }
    bool ShowsExpanded() const { return shield->animator->GetFloat("TriggerPull") == 1.0f; }

    Room room{2, {.delayMs = 30}};
    Player player;
    Ref<Shield> shield;
};

TEST_F(TwoWithAShield, OnlyTheOwnersCopyCountsHitsAndLettingGoShutsItEverywhere) {
    // Client 0 does not own the shield, so its hit leaves 2000 everywhere; the same hit on client
    // 1 gives 1400.
    room.On(0, [&] { Hit(*shield, 600); });
    room.Run(0.3f);
    room.Each([&] { EXPECT_EQ(shield->Health(), 2000); });
    room.On(1, [&] { Hit(*shield, 600); });
    EXPECT_TRUE(room.Until([&] { return shield->Health() == 1400; }));

    room.On(1, [&] { player.State()[Left].trigger = 1.0f; });
    EXPECT_TRUE(room.Until([&] { return ShowsExpanded(); }));
    // The trigger is not lowered first, so letting go is what has to shut the shield.
    room.On(1, [&] { player.Release(Left); });
    EXPECT_TRUE(room.Until([&] { return !ShowsExpanded(); }));
}

TEST_F(TwoWithAShield, OnlyItsOwnerDecidesItsHealthAndItsEnd) {
    room.On(0, [&] {
        // Sent from the client that does not own it. The 3 goes along as the value, so an accepted
        // SetHealth would show as a health other than 2000; 99 stands for a message that does not
        // exist.
        for (const int msg : {int(Shield::ShieldMsg::SetHealth), int(Shield::ShieldMsg::Destroy),
                              int(Shield::ShieldMsg::Despawn), 99}) {
            shield->netView->CallByName("OnShieldMessage", To::All, {msg, 3});
        }
    });
    // As long as a spent shield takes to vanish in the tests above, so an accepted Destroy would
    // have shown by now.
    room.Run(1.5f);
    room.Each([&] {
        ASSERT_TRUE(shield);
        EXPECT_EQ(shield->Health(), 2000);
        EXPECT_EQ(shield->Dissolve(), 0.0f);
    });
    room.On(1, [&] {
        // Cuts the wait of about 15 s to half a second, so that the count and the dissolve both
        // fit in the 3 s below.
        shield->autoDestroySecs = 0.5f;
        player.Release(Left);
    });
    EXPECT_TRUE(room.Until([&] { return !shield; }, 3.0f));
}

}  // namespace
}  // namespace qh
