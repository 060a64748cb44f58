/*
 * Fires, empties and reloads the two-round launcher through a simulated player, then repeats a
 * load and a reload in a room of two clients. The fixture counts shots through the fired event and
 * looks into the chamber slots to see which cartridges are spent. Pulls have to be spaced by the
 * shot interval, and a flick reloads only an empty gun, so the tests run the stage between steps.
 * The reload limit is checked by hand and again in casual mode, where no flick is needed.
 */
#include "game/weapons/guns/special/grenade_launcher.h"

#include "game/weapons/bullet_casing.h"
#include "game/weapons/bullets/bullet_grenade.h"
#include "ordnance.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;

class TheGrenadeLauncher : public testing::Test {
protected:
    void SetUp() override {
        EnterRange(stage);
        gun = TakeFromBench<GrenadeLauncher>(player, "GrenadeLauncher");
        Weapon::OnWeaponFired.Subscribe(&stage, [this](Weapon&, Vec3, Vec3) { ++shots; });
    }
    /// Empties it, one pull a shot interval, and reloads it by a flick.
    void EmptyAndReload() {
        // The loop ends only when the gun is empty, so each pull has to be able to fire: the gun
        // must be in the hand, closed and past its shot interval.
        while (!gun->IsEmpty()) {
            player.Pull(Right);
            stage.Run(1.0f);
        }
        player.Flick(Right, FlickDirection::Left);
        stage.Run(1.5f);
    }

    /// Whether the cartridge in the slot still shows its grenade, and not only its case.
    bool ShowsItsGrenade(std::string_view slot) const {
        // A missing slot, cartridge or grenade gives false, the same answer as a spent case.
        const Ref<Object> place = gun->GetObject().Find(fmt::format("body/ejector/chamber/{}", slot));
        const Ref<BulletCasing> cartridge = place ? place->GetComponentInChildren<BulletCasing>() : nullptr;
        const Ref<Object> grenade = cartridge ? cartridge->GetObject().Find("bullet") : nullptr;
        return grenade && grenade->IsActive();
    }

    Stage stage;
    Player player;
    Ref<GrenadeLauncher> gun;
    int shots = 0;
};

TEST_F(TheGrenadeLauncher, LobsAGrenadeThatHurtsOnceAndWaitsOutItsInterval) {
    const Ref<Dummy> target = AddDummy(stage, 5.0f);
    EXPECT_TRUE(ShowsItsGrenade("slot0") && ShowsItsGrenade("slot1"));
    player.Pull(Right);
    // The first shot takes the grenade from slot0 and leaves slot1 as it was.
    EXPECT_EQ(CountInScene<BulletGrenade>(), 1);
    EXPECT_FALSE(ShowsItsGrenade("slot0")) << "only the spent case is left";
    EXPECT_TRUE(ShowsItsGrenade("slot1"));
    // No time has passed since the first shot, so this pull is refused and the second grenade is
    // kept.
    player.Pull(Right);
    EXPECT_EQ(shots, 1) << "too soon";
    EXPECT_EQ(gun->bullets, 1);
    // Long enough both for the grenade to land and for the next shot to be allowed.
    stage.Run(1.5f);
    ASSERT_EQ(target->hits.size(), 1u);
    EXPECT_EQ(target->hits[0].damage, 80.0f);
    EXPECT_EQ(target->hits[0].type, EDamageType::Explosive);
    EXPECT_EQ(target->hits[0].weapon, WeaponType::GrenadeLauncher);

    player.Pull(Right);
    EXPECT_EQ(shots, 2);
    EXPECT_TRUE(gun->IsEmpty());
}

TEST_F(TheGrenadeLauncher, ReloadsThreeTimesOnlyAndNotWhileLoaded) {
    // One grenade of two is fired, so the flick that follows finds the gun still loaded and does
    // nothing.
    player.Pull(Right);
    stage.Run(1.0f);
    player.Flick(Right, FlickDirection::Left);
    stage.Run(1.5f);
    EXPECT_EQ(gun->TimesReloaded(), 0) << "a grenade is left";
    for (int reload = 1; reload <= 3; ++reload) {
        EmptyAndReload();
        EXPECT_EQ(gun->TimesReloaded(), reload);
        EXPECT_EQ(gun->bullets, 2);
    }
    // The fourth call fires the last two grenades, but its flick no longer reloads. In all, four
    // loads of two give the 8 shots: 2 at the start and 3 x 2 from reloads.
    EmptyAndReload();
    EXPECT_EQ(gun->TimesReloaded(), 3);
    EXPECT_TRUE(gun->IsEmpty());
    EXPECT_EQ(shots, 8);

    // Switching the object off and on fills the gun and clears its count, so there is nothing to
    // reload.
    gun->GetObject().SetActive(false);
    gun->GetObject().SetActive(true);
    EXPECT_EQ(gun->TimesReloaded(), 0);
    EXPECT_TRUE(gun->CanReload() == false) << "full again";
}

TEST_F(TheGrenadeLauncher, InCasualModeItReloadsItselfAndIsSpentWhenItsReloadsAreGone) {
    GameManager::SetEnableCasualMode(true);
    // No flick is made here. Of the 12 pulls, 2 + 3 x 2 = 8 fire, and the last four find the gun
    // spent.
    for (int pull = 0; pull < 12; ++pull) {
        player.Pull(Right);
        stage.Run(1.5f);
    }
    EXPECT_EQ(shots, 8) << "two loads and three reloads";
    EXPECT_EQ(gun->TimesReloaded(), 3);
    EXPECT_TRUE(gun->IsOverheated());
    EXPECT_TRUE(gun->IsEmpty());
}

/// Client 1 holds the launcher, and client 0 watches.
class TwoWithAGrenadeLauncher : public testing::Test {
protected:
    Room room{2, {.delayMs = 30}};
    Player player;
    Ref<GrenadeLauncher> gun;
    Ref<Dummy> target;
};

TEST_F(TwoWithAGrenadeLauncher, BothSeeEachBlastOnceTheReloadAndTheLetGo) {
    room.Each([&](Stage& stage) { EnterRange(stage); });
    ASSERT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }));
    room.On(1, [&] { gun = TakeFromBench<GrenadeLauncher>(player, "GrenadeLauncher"); });
    const Vec3 ahead = room.On(1, [&] { return gun->MuzzlePosition() + gun->Muzzle()->Forward() * 5.0f; });
    room.Each([&](Stage& stage) {
        // Both clients look the gun up on their own bench, since only client 1 has taken it in
        // hand.
        gun = OnBench<GrenadeLauncher>("GrenadeLauncher");
        target = AddDummyAt(stage, ahead, Vec3(1.0f, 1.0f, 0.2f));
    });
    ASSERT_TRUE(room.Until([&] { return gun->CurrentOwner() != nullptr; }));

    for (int shot = 1; shot <= 2; ++shot) {
        room.On(1, [&] { player.Pull(Right); });
        room.Run(1.5f);
        room.Each([&] {
            // The hits add up over the loop, so after the second shot there are two, and the
            // newest is at the back.
            ASSERT_EQ(int(target->hits.size()), shot);
            EXPECT_EQ(target->hits.back().damage, 80.0f);
        });
    }
    // Flicked only after both grenades are gone, as a loaded gun would refuse.
    room.On(1, [&] { player.Flick(Right, FlickDirection::Left); });
    room.Run(1.5f);
    room.Each([&] {
        // The watcher has to reach the same count as the holder, and the holder must not count its
        // own reload twice.
        EXPECT_EQ(gun->TimesReloaded(), 1) << "the reload message counts too";
        EXPECT_EQ(gun->GetChamberState(), ChamberState::Closed);
    });
    room.On(1, [&] { player.Release(Right); });
    EXPECT_TRUE(room.Until([&] { return gun->CurrentOwner() == nullptr; }, 2.0f));
}

}  // namespace
}  // namespace qh
