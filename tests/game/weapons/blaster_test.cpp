/*
 * Runs the blaster through its heat cycle, first with one player and then between two networked
 * clients. Shots add heat until the gun locks itself, and when the lock ends it starts again from
 * zero; meanwhile heat also drains frame by frame. The single-player fixture counts shots through
 * the fired event, so the numbers compared are totals since the start of a test.
 */
#include "game/weapons/guns/special/blaster.h"

#include "ordnance.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;

class TheBlaster : public testing::Test {
protected:
    void SetUp() override {
        EnterRange(stage);
        gun = TakeFromBench<Blaster>(player, "Blaster");
        Weapon::OnWeaponFired.Subscribe(&stage, [this](Weapon&, Vec3, Vec3) { ++shots; });
    }
    /// Holds the trigger down for that long, and gives the shots so far.
    int Hold(float secs) {
        player.State()[Right].trigger = 1.0f;
        player.Wait(secs);
        player.State()[Right].trigger = 0.0f;
        player.Wait(0.1f);
        // The count is not reset, so callers compare totals and not the shots of this pull alone.
        return shots;
    }

    Stage stage;
    Player player;
    Ref<Blaster> gun;
    int shots = 0;
};

TEST_F(TheBlaster, OverheatsOnItsFourteenthShotSmokesAndCoolsFromNothing) {
    // Without drain each shot adds 0.075: thirteen make 0.975, just under the limit, and the
    // fourteenth would bring 1.05 and locks the gun.
    gun->heatDissapationRate = 0.0f;
    const Ref<Object> smoke = gun->overheatSmoke;
    for (int shot = 1; shot <= 13; ++shot) player.Pull(Right);
    EXPECT_EQ(shots, 13);
    EXPECT_FALSE(gun->IsOverheated());
    EXPECT_NEAR(gun->Heat(), 0.975f, 1e-5f);
    EXPECT_GT(gun->bullets, 0) << "it refills itself";

    player.Pull(Right);
    EXPECT_TRUE(gun->IsOverheated());
    EXPECT_TRUE(smoke->IsActive());
    EXPECT_TRUE(IsHeard("ordnance/overheat"));
    EXPECT_TRUE(gun->NeedsReload(false));
    EXPECT_EQ(Hold(2.0f), 14) << "an overheated gun does not fire";

    // Holding the trigger used 2.1 seconds of the lock, so the gun has to recover within about
    // 4.3. Drain is still zero, so only the reset at the end of the lock can clear the heat.
    stage.Run(2.2f);
    EXPECT_FALSE(gun->IsOverheated());
    EXPECT_FALSE(smoke->IsActive());
    EXPECT_EQ(gun->Heat(), 0.0f) << "not what had drained";
    EXPECT_TRUE(IsHeard("ordnance/cooled"));
    player.Pull(Right);
    EXPECT_EQ(shots, 15);
}

TEST_F(TheBlaster, DrainsInEveryFrameAndIsMadeCoolAndClearByEnabling) {
    player.Pull(Right);
    const float heat = gun->Heat();
    stage.Step(10);
    // The rate is taken off per frame and not scaled by time, so ten steps remove ten times its
    // value.
    EXPECT_NEAR(gun->Heat(), heat - 10 * gun->heatDissapationRate, 1e-5f);
    EXPECT_GT(Hold(4.0f), 14) << "the drain lets it fire past the fourteenth shot";
    EXPECT_TRUE(gun->IsOverheated());

    gun->GetObject().SetActive(false);
    // Enabling has to clear both the heat and the lock, or a gun switched off while hot would come
    // back unable to fire.
    gun->GetObject().SetActive(true);
    EXPECT_FALSE(gun->IsOverheated());
    EXPECT_EQ(gun->Heat(), 0.0f);
    EXPECT_FALSE(gun->overheatSmoke->IsActive()) << "a cool gun does not smoke";
}

TEST_F(TheBlaster, AReloadFlickOpensNothingAndLoadsNothing) {
    int reloads = 0;
    // Only the opening step is counted, which shows that the flick was noticed although chamber
    // and rounds stay as they were.
    Weapon::OnWeaponReload.Subscribe(&stage,
                                     [&](Weapon&, ReloadStep step) { reloads += step == ReloadStep::ChamberOut; });
    player.Pull(Right);
    player.Pull(Right);
    const int rounds = gun->bullets;
    ASSERT_LT(rounds, gun->maxBullets);
    player.Wait(1.0f);
    player.Flick(Right, FlickDirection::Left);
    stage.Run(1.5f);
    EXPECT_EQ(reloads, 1) << "the flick was taken";
    EXPECT_EQ(gun->GetChamberState(), ChamberState::Closed);
    EXPECT_EQ(gun->bullets, rounds) << "no cells were filled";
    // The two pulls above already count, so a total over two means a new shot.
    EXPECT_GT(Hold(0.1f), 2) << "and it still fires";
}

TEST_F(TheBlaster, EachBoltHurtsOnceByTheGunsDamage) {
    const Ref<Dummy> target = AddDummy(stage, 6.0f);
    player.Pull(Right);
    stage.Run(0.5f);
    ASSERT_EQ(target->hits.size(), 1u);
    EXPECT_EQ(target->hits[0].damage, 20.0f);
    EXPECT_EQ(target->hits[0].weapon, WeaponType::Blaster);
}

TEST_F(TheBlaster, IsLetGoAndFalls) {
    player.Release(Right);
    stage.Run(1.0f);
    EXPECT_FALSE(gun->CurrentHand());
    EXPECT_LT(gun->Position().y, 1.1f);
}

/// Client 1 fires the blaster, and client 0 watches.
class TwoWithABlaster : public testing::Test {
protected:
    void SetUp() override {
        room.Each([&](Stage& stage) {
            EnterRange(stage);
            gun = OnBench<Blaster>("Blaster");
        });
        // Both avatars must exist before client 1 takes the gun, and its ownership must be known
        // before a test begins, as messages are delayed by 30 ms.
        ASSERT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }));
        room.On(1, [&] { TakeFromBench<Blaster>(player, "Blaster"); });
        ASSERT_TRUE(room.Until([&] { return gun->CurrentOwner() != nullptr; }));
    }

    Room room{2, {.delayMs = 30}};
    Player player;
    Ref<Blaster> gun;
};

TEST_F(TwoWithABlaster, BothOverheatAndRecover) {
    room.On(1, [&] { player.State()[Right].trigger = 1.0f; });
    EXPECT_TRUE(room.Until([&] { return gun->IsOverheated(); }, 6.0f));
    room.On(1, [&] { player.State()[Right].trigger = 0.0f; });
    // A second after the trigger is let go, both clients must still show the lock; only then is
    // the recovery awaited.
    room.Run(1.0f);
    room.Each([&] { EXPECT_TRUE(gun->IsOverheated()); });
    EXPECT_TRUE(room.Until([&] { return !gun->IsOverheated() && gun->Heat() == 0.0f; }, 5.0f));
    room.On(1, [&] { player.Pull(Right); });
    room.Run(0.3f);
    room.Each([&] { EXPECT_GT(gun->Heat(), 0.0f) << "both count the next shot"; });
}

}  // namespace
}  // namespace qh
