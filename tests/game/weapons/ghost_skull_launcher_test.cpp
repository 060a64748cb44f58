/*
 * Plays the launcher through a simulated player, first on one stage and then in a room of two
 * clients, and checks its loading cycle, the blast of its skulls and what a watcher sees. The
 * fixture takes a loaded gun from the bench into the right hand and counts shots through the fired
 * event. State changes follow the gun's animation, so a test has to run the stage after a pull or
 * a slide before it reads the state that the gun settles in. The left hand has to grip the
 * fore-end before a shot, so most tests call Support first.
 */
#include "game/weapons/guns/special/ghost_skull_launcher.h"

#include "game/weapons/bullets/bullet_grenade.h"
#include "ordnance.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;
using State = GhostSkullLauncher::EState;

class TheSkullLauncher : public testing::Test {
protected:
    void SetUp() override {
        EnterRange(stage);
        gun = TakeFromBench<GhostSkullLauncher>(player, "GhostSkullLauncher");
        // The event carries the shots of whichever weapon fires, so the count stands for this gun
        // while it is the one being fired.
        Weapon::OnWeaponFired.Subscribe(&stage, [this](Weapon&, Vec3, Vec3) { ++shots; });
    }
    // Measured from the muzzle at the time of the call, so a point taken before the hands move is
    // no longer on the line of fire.
    Vec3 Ahead(float metres) const { return gun->MuzzlePosition() + gun->Muzzle()->Forward() * metres; }
    /// Fires, and waits for the launcher's animation to say what is left.
    void Shoot() {
        // The second that follows carries the gun past Firing to Idle_Unloaded or AmmoDepleted. A
        // test that wants to see Firing itself, or a skull early in its flight, pulls the trigger
        // directly.
        player.Pull(Right);
        stage.Run(1.0f);
    }
    /// Pulls the fore-end back, then pushes it forward.
    void Pump() {
        Slide(player, Left, -0.08f);
        stage.Run(1.0f);
        Slide(player, Left, 0.08f);
        stage.Run(1.0f);
    }

    Stage stage;
    Player player;
    Ref<GhostSkullLauncher> gun;
    int shots = 0;
};

TEST_F(TheSkullLauncher, FiresOnlyWhileTheOtherHandGripsTheForeEnd) {
    // A refused pull costs nothing: the gun is still loaded for the supported shot below.
    player.Pull(Right);
    EXPECT_EQ(shots, 0);
    EXPECT_EQ(gun->State(), State::Idle_Loaded);

    Support(player, *gun);
    player.Pull(Right);
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(CountInScene<BulletGhostSkull>(), 1);
    EXPECT_EQ(gun->State(), State::Firing);
    stage.Run(1.0f);
    EXPECT_EQ(gun->State(), State::Idle_Unloaded);
    player.Pull(Right);
    EXPECT_EQ(shots, 1);
}

TEST_F(TheSkullLauncher, TheForeEndReloadsItThreeTimesAndThenItIsSpent) {
    // With this off, a pull back leaves the chamber open until the fore-end is pushed forward, so
    // both halves of the movement can be checked apart.
    GameManager::Instance()->enableOneGestureReloads = false;
    Support(player, *gun);
    Shoot();
    player.Flick(Right, FlickDirection::Left);
    Slide(player, Right, -0.08f);
    EXPECT_EQ(gun->State(), State::Idle_Unloaded) << "the holding hand never reloads it";

    for (int reload = 1; reload <= 3; ++reload) {
        SCOPED_TRACE(reload);
        Slide(player, Left, -0.08f);
        EXPECT_EQ(gun->State(), State::Reload_A);
        stage.Run(1.0f);
        EXPECT_EQ(gun->GetChamberState(), ChamberState::Closable) << "it waits for the push";
        // The round is back before the chamber closes, so a count of 1 does not yet mean that the
        // gun can fire.
        EXPECT_EQ(gun->bullets, 1);
        Slide(player, Left, 0.08f);
        stage.Run(1.0f);
        EXPECT_EQ(gun->State(), State::Idle_Loaded);
        EXPECT_EQ(gun->GetChamberState(), ChamberState::Closed);
        Shoot();
    }
    // The first load and three reloads give 1 + 3 = 4 shots. After the fourth, the gun goes to
    // AmmoDepleted where it went to Idle_Unloaded before, and pumping no longer changes anything.
    EXPECT_EQ(shots, 4);
    EXPECT_EQ(gun->State(), State::AmmoDepleted);
    Pump();
    EXPECT_EQ(gun->State(), State::AmmoDepleted);
    EXPECT_EQ(gun->TimesReloaded(), 3);

    // Switching the object off and on brings back a loaded gun with its reloads uncounted.
    gun->GetObject().SetActive(false);
    gun->GetObject().SetActive(true);
    EXPECT_EQ(gun->State(), State::Idle_Loaded);
    EXPECT_EQ(gun->TimesReloaded(), 0);
}

TEST_F(TheSkullLauncher, WithOneGestureReloadsItClosesByItselfAndIgnoresAnEarlyPull) {
    GameManager::Instance()->enableOneGestureReloads = true;
    Support(player, *gun);
    Shoot();
    Slide(player, Left, -0.08f);
    EXPECT_TRUE(stage.RunUntil([&] { return gun->State() == State::Idle_Loaded; }, 2.0f));
    EXPECT_EQ(gun->TimesReloaded(), 1);
    Shoot();
    Slide(player, Left, -0.08f);
    // Read straight after the slide, without running the stage: the reload counts on the pull
    // back, not when the chamber closes.
    EXPECT_EQ(gun->TimesReloaded(), 2);
    EXPECT_TRUE(stage.RunUntil([&] { return gun->GetChamberState() == ChamberState::Closed; }, 2.0f));
    Slide(player, Left, 0.08f);
    Slide(player, Left, -0.08f);
    EXPECT_EQ(gun->TimesReloaded(), 2) << "too soon after the last reload, and it is loaded";
}

TEST_F(TheSkullLauncher, AShotThatLeavesABulletEndsItsLife) {
    Support(player, *gun);
    // With 2 set by hand, one round is left after the shot. That is enough to end in AmmoDepleted,
    // though no reload has been used.
    gun->bullets = 2;
    Shoot();
    EXPECT_EQ(gun->State(), State::AmmoDepleted);
}

TEST_F(TheSkullLauncher, ASkullBurstsOnItsTargetAndHurtsItOnce) {
    Support(player, *gun);
    // Placed after the support hand has taken hold, so that it stands on the line along which the
    // gun will fire.
    const Ref<Dummy> target = AddDummyAt(stage, Ahead(6.0f), Vec3(1.0f, 1.0f, 0.2f));
    Shoot();
    stage.Run(1.0f);
    ASSERT_EQ(target->hits.size(), 1u);
    EXPECT_EQ(target->hits[0].damage, 100.0f);
    EXPECT_EQ(target->hits[0].weapon, WeaponType::GhostSkullLauncher);
    EXPECT_EQ(target->hits[0].type, EDamageType::Explosive);
    EXPECT_EQ(CountInScene<BulletGhostSkull>(), 0);
}

TEST_F(TheSkullLauncher, ASkullBurstsOnAnyContactOnlyOnceItIsArmed) {
    Support(player, *gun);
    // Both points come from the same pose, before the first shot, and the wall is moved from one
    // to the other later.
    const Vec3 near = Ahead(0.6f), far = Ahead(5.0f);
    // Doubled braces come out of fmt as single ones; the single pairs take the three coordinates.
    Object& wall = stage.Add(fmt::format(R"({{"name": "Wall", "layer": "Stone", "position": [{}, {}, {}],
        "BoxCollider": {{"size": [2, 2, 0.1]}}}})",
                                         near.x, near.y, near.z));
    player.Pull(Right);
    stage.Run(0.5f);
    EXPECT_EQ(CountInScene<BulletGhostSkull>(), 1) << "it touched the wall before it was armed";

    // By now 3.5 s have passed since the shot, and the skull is gone without a second contact
    // being needed.
    stage.Run(3.0f);
    EXPECT_EQ(CountInScene<BulletGhostSkull>(), 0) << "its fuse ends it";
    wall.SetPosition(far);
    GameManager::Instance()->enableOneGestureReloads = true;
    Pump();
    ASSERT_EQ(gun->State(), State::Idle_Loaded);
    // Stands 1.5 m to the side of the skull's path and about half a metre short of the wall, so
    // the skull passes it and only the blast reaches it. Its damage therefore lies between nothing
    // and the full 100.
    const Ref<Dummy> bystander = AddDummyAt(stage, Ahead(4.5f) + Vec3(1.5f, 0.0f, 0.0f), Vec3(0.3f, 0.3f, 0.3f));
    player.Pull(Right);
    stage.Run(0.6f);
    EXPECT_EQ(CountInScene<BulletGhostSkull>(), 0) << "armed, the wall sets it off";
    ASSERT_EQ(bystander->hits.size(), 1u);
    EXPECT_GT(bystander->hits[0].damage, 0.0f);
    EXPECT_LT(bystander->hits[0].damage, 100.0f);
}

/// Client 1 holds the launcher, and client 0 watches.
class TwoWithASkullLauncher : public testing::Test {
protected:
    Room room{2, {.delayMs = 30}};
    Player player;
    Ref<GhostSkullLauncher> gun;
    Ref<Dummy> target;
};

TEST_F(TwoWithASkullLauncher, BothSeeTheSkullBurstOnceAndTheReload) {
    room.Each([&](Stage& stage) { EnterRange(stage); });
    ASSERT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }));
    room.On(1, [&] {
        gun = TakeFromBench<GhostSkullLauncher>(player, "GhostSkullLauncher");
        Support(player, *gun);
    });
    // Client 1 measures the point, as it holds the gun, and both clients then put their dummy at
    // that same place.
    const Vec3 ahead = room.On(1, [&] { return gun->MuzzlePosition() + gun->Muzzle()->Forward() * 5.0f; });
    room.Each([&](Stage& stage) {
        gun = OnBench<GhostSkullLauncher>("GhostSkullLauncher");
        target = AddDummyAt(stage, ahead, Vec3(1.0f, 1.0f, 0.2f));
    });
    // Ownership takes time to cross the delayed link, so the shot waits until the holder is known.
    ASSERT_TRUE(room.Until([&] { return gun->CurrentOwner() != nullptr; }));

    room.On(1, [&] { player.Pull(Right); });
    room.Run(1.5f);
    // One hit on each client shows that the shot's message and the local skull do not both count.
    room.Each([&] {
        ASSERT_EQ(target->hits.size(), 1u);
        EXPECT_EQ(target->hits[0].damage, 100.0f);
    });
    // The pull back alone is enough, since the round and the count are there before the fore-end
    // goes forward.
    room.On(1, [&] { Slide(player, Left, -0.08f); });
    EXPECT_TRUE(room.Until([&] { return gun->TimesReloaded() == 1 && gun->bullets == 1; }, 2.0f));
    room.On(1, [&] {
        player.Release(Left);
        player.Release(Right);
    });
    EXPECT_TRUE(room.Until([&] { return gun->CurrentOwner() == nullptr; }, 2.0f));
}

}  // namespace
}  // namespace qh
