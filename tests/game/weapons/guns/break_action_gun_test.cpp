/*
 * Covers two guns that break open to reload: the Punisher, with two barrels of pellets, and the
 * OneShot, with one bursting round. The fixture stands the player at the bench, takes a gun into a
 * chosen hand and flicks it, then reads the state in which the action settles. Several tests turn
 * one-gesture reloads off, since otherwise a flick down also closes the gun and the open state
 * cannot be seen. Pellet directions are measured against a line of sight, which lets the tests
 * bound the spread, repeat it from a seed and compare it between two clients.
 */
#include "game/app/game_switch.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/weapons/chamber_slot.h"
#include "game/weapons/guns/one_shot.h"
#include "game/weapons/guns/punisher.h"
#include "game/weapons/range.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;
using namespace testing;

constexpr Vec3 kLongBench{-2.6f, 0.0f, 0.2f};
constexpr std::string_view kTarget = R"({"Target": {}, "position": [-3.3, 1.4, 6], "layer": "Flesh",
    "SphereCollider": {"radius": 0.8}})";

/// Something that counts the hits that it takes.
class Target : public Damageable {
public:
    bool OnDamaged(DamageParams& hit) override {
        damage.push_back(hit.damage);
        return true;
    }
    std::vector<float> damage;
};

/// Where each pellet in flight goes, in the frame of a look along `line`.
std::vector<Vec3> Spread(Vec3 line) {
    std::vector<Vec3> offsets;
    for (const Ref<Bullet>& bullet : Scenes::FindAll<Bullet>()) {
        // The inverse rotation turns the line into the z axis, and dividing by z gives the offset
        // one unit along it. A pellet 2 degrees to the side has an offset of tan 2° = 0.035,
        // whatever its speed or distance.
        const Vec3 local = Inverse(LookRotation(line)) * bullet->GetObject().Forward();
        offsets.push_back(local / local.z);
    }
    return offsets;
}

/// The same about the pellets' middle, which the shooter's copy and the others' agree on.
std::string SpreadAboutItsMiddle() {
    // Adding up the directions gives a line through the middle of the spread, so the measure does
    // not depend on either client's idea of the aim.
    Vec3 middle = kZero;
    for (const Ref<Bullet>& bullet : Scenes::FindAll<Bullet>()) middle += bullet->GetObject().Forward();
    std::string text;
    // Three decimals hide the small differences between two clients. The pellets are written in
    // the order in which they are found, so that order has to agree as well.
    for (const Vec3 offset : Spread(middle)) text += fmt::format("{:.3f} {:.3f}; ", offset.x, offset.y);
    return text;
}

class BreakAction : public Test {
protected:
    void SetUp() override {
        Types::Register<Target>();
        EnterRange(stage);
        player.StepTo(kLongBench);
        Weapon::OnWeaponFired.Subscribe(&stage, [this](Weapon&, Vec3, Vec3) { ++shots; });
        stage.Run(0.5f);
    }
    template <class Gun>
    Gun& Take(std::string_view name, Controller hand = Right) {
        // The cast throws if the item is of another type. Asked for a plain Weapon, it serves both
        // guns.
        Gun& gun = dynamic_cast<Gun&>(GunOnBench(name));
        TakeUp(player, gun, hand);
        return gun;
    }
    /// Flicks the gun hand, and gives the state that the action settles in.
    ChamberState Flick(Weapon& gun, FlickDirection direction, Controller hand = Right) {
        player.Flick(hand, direction);
        stage.Run(1.0f);
        return gun.GetChamberState();
    }

    Stage stage;
    Player player;
    int shots = 0;
};

TEST_F(BreakAction, APunisherFiresSixPelletsFromEachBarrelInTurnThatHurtOnceEach) {
    Punisher& gun = Take<Punisher>("Punisher");
    Target& target = stage.Add<Target>(kTarget);
    player.Aim(Right, target.Position());
    stage.Run(0.3f);

    // Which barrel comes first is read from the gun, and the loop only requires that the second
    // shot uses the other one.
    const bool first = gun.FiresLeftBarrel();
    for (const bool left : {first, !first}) {
        EXPECT_EQ(gun.FiresLeftBarrel(), left);
        const Vec3 line = gun.Muzzle()->Forward();
        // The trigger is set directly and the stage steps a single frame, so the pellets are
        // counted and measured while all six are still in flight.
        player.State()[Right].trigger = 1.0f;
        stage.Step();
        ASSERT_EQ(CountInScene<Bullet>(), 6);
        for (const Vec3 offset : Spread(line)) {
            EXPECT_LE(std::abs(offset.x), 0.035f + 1e-4f);
            EXPECT_LE(std::abs(offset.y), 0.035f + 1e-4f);
        }
        player.State()[Right].trigger = 0.0f;
        // Covers the shot interval and the flight, so the next count of six holds no pellet of
        // this shot.
        stage.Run(0.6f);
    }
    EXPECT_EQ(gun.bullets, 0);
    // Two barrels of six pellets give 12 hits, each of them at the full 15.
    EXPECT_THAT(target.damage, AllOf(SizeIs(12), Each(15.0f)));
    player.Pull(Right);
    EXPECT_EQ(shots, 2) << "both barrels are spent";
    EXPECT_EQ(CountInScene<Bullet>(), 0);
}

TEST_F(BreakAction, AOneShotRoundBurstsOnItsTargetAndHurtsItOnceByTheBlast) {
    OneShot& gun = Take<OneShot>("OneShot");
    Target& target = stage.Add<Target>(kTarget);
    player.Aim(Right, target.Position());
    stage.Run(0.3f);
    player.Pull(Right);
    // Worked through, the sum below has 1 - 0.64 / 2.25 = 0.716, whose smoothstep is 0.803. Then
    // 0.3 + 0.7 x 0.803 = 0.862, and 80 x 0.862 is just under 69.
    stage.Run(0.5f);
    // It bursts on the sphere, 0.8 m from the target's middle, inside the blast's 1.5 m: 80 x (0.3 + 0.7 x
    // smoothstep(1 - 0.8² / 1.5²)), rounded up.
    EXPECT_THAT(target.damage, ElementsAre(69.0f));
    EXPECT_TRUE(IsHeard("impacts/explosion"));
    EXPECT_TRUE(gun.IsEmpty());
}

TEST_F(BreakAction, OneSeedGivesOneSpreadAndLeavesTheSharedSequenceAlone) {
    Punisher& gun = dynamic_cast<Punisher&>(GunOnBench("Punisher"));
    const Vec3 aim = gun.MuzzlePosition() + kForward * 100.0f;
    std::vector<std::vector<Vec3>> spreads;
    Random::Seed(99);
    // The first number that the shared sequence gives after this seed. The loop seeds it again,
    // fires, and expects the same number, which would differ if the spread had drawn from that
    // sequence.
    const int untouched = Random::Range(0, 1000000);
    for (const int seed : {4321, 4321, 4322}) {
        Random::Seed(99);
        const Vec3 line = aim - gun.MuzzlePosition();
        // Called directly, without a holder or a trigger, so that the seed can be chosen.
        gun.OnFireShotgunProjectile(aim, -1, seed);
        EXPECT_EQ(Random::Range(0, 1000000), untouched);
        spreads.push_back(Spread(line));
        // Clears the pellets away, as Spread gathers those of the whole scene.
        stage.Run(2.0f);
    }
    ASSERT_EQ(spreads[0].size(), 6u);
    for (size_t pellet = 0; pellet < 6; ++pellet) {
        EXPECT_THAT(spreads[1][pellet], IsNear(spreads[0][pellet], 1e-5f));
        // The other seed has to move each pellet by more than the rounding that is allowed between
        // equal seeds.
        EXPECT_THAT(spreads[2][pellet], Not(IsNear(spreads[0][pellet], 1e-3f)));
    }
}

TEST_F(BreakAction, AFlickDownBreaksItOpenThrowsOutTheSpentShellsAndAFlickUpClosesIt) {
    GameManager::Instance()->enableOneGestureReloads = false;
    Punisher& gun = Take<Punisher>("Punisher");
    player.Pull(Right);
    stage.Run(0.6f);
    // Counted after the shot and before the gun opens, so that the difference shows what the
    // opening alone adds.
    const int shells = CountInScene<BulletCasing>();

    EXPECT_EQ(Flick(gun, FlickDirection::Up), ChamberState::Closed) << "only down opens it";
    EXPECT_EQ(Flick(gun, FlickDirection::Down), ChamberState::Closable);
    EXPECT_NEAR(Angle(gun.GetObject().Find("main/ejector")->LocalRotation(), kIdentity), 38.0f, 0.1f);
    // One barrel was fired. Its spent shell leaves the chamber but stays in the scene, and a fresh
    // one takes its place, which makes one more in all.
    EXPECT_EQ(CountInScene<BulletCasing>(), shells + 1) << "a fresh shell for the one that flew out";
    // Both rounds are there while the gun is still open, so it is the open action and not a lack
    // of rounds that stops the next pull.
    EXPECT_EQ(gun.bullets, 2);
    player.Pull(Right);
    EXPECT_EQ(shots, 1) << "an open gun does not fire";

    EXPECT_EQ(Flick(gun, FlickDirection::Up), ChamberState::Closed);
    EXPECT_LT(Angle(gun.GetObject().Find("main/ejector")->LocalRotation(), kIdentity), 0.1f);
    player.Pull(Right);
    EXPECT_EQ(shots, 2);
}

TEST_F(BreakAction, AWristTurnedUpClosesTheOneShotButNotThePunisher) {
    GameManager::Instance()->enableOneGestureReloads = false;
    struct Case {
        std::string_view gun;
        Controller hand;
        ChamberState after;
    };
    for (const auto& [name, hand, after] :
         {Case{"Punisher", Right, ChamberState::Closable}, Case{"OneShot", Left, ChamberState::Closed}}) {
        // The guns go into different hands, as the first one is still held when the second is
        // taken.
        Weapon& gun = Take<Weapon>(name, hand);
        player.Pull(hand);
        stage.Run(0.6f);
        ASSERT_EQ(Flick(gun, FlickDirection::Down, hand), ChamberState::Closable) << name;
        // Raises the wrist gesture by itself, without a flick, because a flick up closes either
        // gun and would hide the difference.
        Hand& held = *HandController::GetHand(hand == Left ? HandID::Left : HandID::Right);
        held.OnGesture.Raise(held, GestureDir::PitchUp, 1.0f);
        stage.Run(1.0f);
        EXPECT_EQ(gun.GetChamberState(), after) << name;
    }
}

TEST_F(BreakAction, InCasualModeOnlyTheOneShotOpens) {
    GameManager::SetEnableCasualMode(true);
    // With one-gesture reloads on, a gun that opened could have closed again by the time its state
    // is read, and would pass for one that stayed shut.
    GameManager::Instance()->enableOneGestureReloads = false;
    struct Case {
        std::string_view gun;
        Controller hand;
        bool opens;
    };
    for (const auto& [name, hand, opens] : {Case{"Punisher", Right, false}, Case{"OneShot", Left, true}}) {
        Weapon& gun = Take<Weapon>(name, hand);
        EXPECT_EQ(Flick(gun, FlickDirection::Down, hand) != ChamberState::Closed, opens) << name;
    }
}

TEST_F(BreakAction, AnOverheatedOneShotSmokesAndOnceOpenedStaysOpenUntilItIsReset) {
    OneShot& gun = Take<OneShot>("OneShot");
    const Ref<Object> smoke = gun.GetObject().Find("main/Smoke");
    for (int shot = 1; shot <= 4; ++shot) {
        player.Pull(Right);
        EXPECT_EQ(shots, shot);
        // Three reloads lie between the four shots. The flick after the fourth is left for the
        // part below, where the gun no longer closes.
        if (shot < 4) EXPECT_EQ(Flick(gun, FlickDirection::Down), ChamberState::Closed) << "a queued reload shuts";
    }
    EXPECT_TRUE(gun.IsOverheated());
    EXPECT_TRUE(smoke->IsActiveSelf());

    bool broken = false;
    // A second player that steps the stage through its own callback, so that the sound is looked
    // for on each frame of the flick. A single look afterwards could miss a short sound.
    Player([&] {
        stage.Step();
        broken = broken || IsHeard("long_guns/broken_open");
    }).Flick(Right, FlickDirection::Down);
    EXPECT_TRUE(broken);
    stage.Run(2.0f);
    // Open, not Closable: this is the state that a flick up does not end.
    EXPECT_EQ(gun.GetChamberState(), ChamberState::Open);
    EXPECT_EQ(Flick(gun, FlickDirection::Up), ChamberState::Open);
    player.Pull(Right);
    EXPECT_EQ(shots, 4);

    // Switching the object off and on closes the gun and clears the overheating, but leaves the
    // smoke object switched on.
    gun.GetObject().SetActive(false);
    gun.GetObject().SetActive(true);
    EXPECT_EQ(gun.GetChamberState(), ChamberState::Closed);
    EXPECT_FALSE(gun.IsOverheated());
    EXPECT_TRUE(smoke->IsActiveSelf()) << "the smoke stays";
}

/// Client 1 holds the Punisher, and client 0 watches.
class TwoWithAPunisher : public Test {
protected:
    void SetUp() override {
        room.Each([&](Stage& stage) {
            Types::Register<Target>();
            EnterRange(stage);
            target = stage.Add<Target>(kTarget);
            // Each client keeps its own copy of the gun and the target, found before client 1
            // takes the gun.
            gun = &dynamic_cast<Punisher&>(GunOnBench("Punisher"));
        });
        ASSERT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }));
        room.On(1, [&] {
            player.StepTo(kLongBench);
            TakeUp(player, *gun);
            player.Aim(Right, target->Position());
        });
        ASSERT_TRUE(room.Until([&] { return gun->CurrentOwner() != nullptr; }));
        // Leaves time for the aim to settle on both clients before a test fires.
        room.Run(0.5f);
    }

    Room room{2, {.delayMs = 30}};
    Player player;
    Ref<Punisher> gun;
    Ref<Target> target;
};

TEST_F(TwoWithAPunisher, BothSeeTheSamePelletsHitOnceEachAndTheSameReload) {
    // Held, not pulled, so that the room can be stepped frame by frame from the very start of the
    // shot.
    room.On(1, [&] { player.State()[Right].trigger = 1.0f; });
    std::string spread;  // as each client first saw the pellets
    for (int frame = 0; frame < 30; ++frame) {
        room.Step();
        room.Each([&] {
            // The delay lets the clients see the shot on different frames, so each keeps the first
            // frame on which it has all six pellets and ignores the later ones.
            if (spread.empty() && CountInScene<Bullet>() == 6) spread = SpreadAboutItsMiddle();
        });
    }
    // One text for each client, in the order of their numbers.
    const std::vector<std::string> spreads = room.Each([&] { return spread; });
    room.On(1, [&] { player.State()[Right].trigger = 0.0f; });
    room.Run(1.0f);
    EXPECT_EQ(spreads[0], spreads[1]);
    room.Each([&] { EXPECT_THAT(target->damage, AllOf(SizeIs(6), Each(15.0f))); });

    // Set on both clients, since each has its own game manager.
    room.Each([] { GameManager::Instance()->enableOneGestureReloads = false; });
    room.On(1, [&] { player.Flick(Right, FlickDirection::Down); });
    // The watcher has to follow the opening before the holder closes the gun again.
    EXPECT_TRUE(room.Until([&] { return gun->GetChamberState() == ChamberState::Closable; }, 2.0f));
    room.On(1, [&] { player.Flick(Right, FlickDirection::Up); });
    EXPECT_TRUE(room.Until([&] { return gun->GetChamberState() == ChamberState::Closed; }, 2.0f));
}

TEST_F(TwoWithAPunisher, AShotInAnotherPlayersNameIsDropped) {
    // Client 0 sends the shot with the view ID of client 1, who holds the gun. The shot has to be
    // dropped on both clients, the sender's own included.
    room.On(0, [&] {
        gun->View()->CallByName("OnFireShotgunProjectile", To::All,
                                {target->Position(), gun->CurrentOwner()->ViewID(), 7});
    });
    room.Run(0.5f);
    room.Each([&] { EXPECT_THAT(target->damage, IsEmpty()); });
}

}  // namespace
}  // namespace qh
