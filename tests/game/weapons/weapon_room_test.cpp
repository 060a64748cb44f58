/*
 * Checks that two networked clients agree on a six-shooter's shots, hits and reloads. The fixture
 * sets up the range on both, waits for both avatars and lets client 1 take the gun. Tests then act
 * on one client through room.On and compare what both hold through room.Each or room.Until. Pull()
 * ends with the trigger released and 1.3 seconds gone by, so pulls can follow one another.
 */
#include "range.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;

class Dummy : public Damageable {
public:
    bool OnDamaged(DamageParams& hit) override {
        hits.push_back(hit);
        return true;
    }

    std::vector<DamageParams> hits;
};

/// Client 1 holds the six-shooter, and client 0 watches.
class TwoOnTheRange : public testing::Test {
protected:
    void SetUp() override {
        room.Each([&](Stage& stage) {
            EnterRange(stage);
            gun = GunOnBench();
        });
        // Both avatars have to be there before the gun is taken. The second wait lets the new
        // owner reach client 0 as well, where CurrentOwner() is later used without a null check.
        ASSERT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }));
        room.On(1, [&] { TakeUp(player, *gun); });
        ASSERT_TRUE(room.Until([&] { return gun->CurrentOwner() != nullptr; }));
    }
    /// Pulls and lets go, and gives on how many clients a bullet flew.
    int Pull() {
        room.On(1, [&] { player.State()[Right].trigger = 1.0f; });
        bool flew = false;
        for (int frame = 0; frame < 12; ++frame) {
            room.Step();
            // Remembers a sighting, since the bullet shows up later on the watching client and may
            // be gone by the twelfth frame. The count must be exactly 1, so an older bullet still
            // in flight would spoil it.
            room.Each([&] { flew = flew || CountInScene<Bullet>() == 1; });
        }
        room.On(1, [&] { player.State()[Right].trigger = 0.0f; });
        room.Run(1.3f);
        return int(std::ranges::count(room.Each([&] { return int(flew); }), 1));
    }
    bool BothSee(ChamberState state) {
        return room.Until([&] { return gun->GetChamberState() == state; }, 2.0f);
    }

    Room room{2, {.delayMs = 30}};
    Player player;
    Ref<Weapon> gun;
};

TEST_F(TwoOnTheRange, BothFlySixBulletsTheSeventhPullClicksAndAFlickReloads) {
    for (int shot = 0; shot < 6; ++shot) EXPECT_EQ(Pull(), 2);
    EXPECT_EQ(Pull(), 0);
    room.On(1, [&] {
        // A further pull, checked at once, since Pull() returns 1.3 seconds after the trigger is
        // let go.
        player.Pull(Right);
        EXPECT_TRUE(IsHeard("guns/dry_fire"));
    });

    float widest = 0.0f;
    int mostCartridges = 0;
    room.Each([&](Stage& stage) {
        // Samples the peaks after each step. Client 1's Player is given this step too, so that the
        // frames passing during the flick are sampled as well.
        const auto step = [&] {
            stage.Step();
            widest = std::max(widest, SwingOf(*gun));
            mostCartridges = std::max(mostCartridges, CountInScene<BulletCasing>());
        };
        const int before = CountInScene<BulletCasing>();
        const float end = Time::Now() + 2.0f;
        if (room.Me() == 1) Player(step).Flick(Right, FlickDirection::Left);
        while (Time::Now() < end) step();

        EXPECT_NEAR(widest, 66.0f, 0.1f);
        EXPECT_EQ(gun->GetChamberState(), ChamberState::Closed);
        EXPECT_LT(SwingOf(*gun), 0.1f);
        if (room.Me() == 1) EXPECT_EQ(mostCartridges, before + 6) << "six spent ones fall";
    });
    EXPECT_EQ(Pull(), 2);
}

TEST_F(TwoOnTheRange, BothSeeTheSameHitsWithFallOffHeadshotAndSurface) {
    Ref<Dummy> near, far;
    room.Each([&](Stage& stage) {
        Types::Register<Dummy>();
        near = stage.Add<Dummy>(R"({"Dummy": {}, "position": [0, 1.5, 6], "layer": "Flesh", "tag": "Head",
            "SphereCollider": {"radius": 0.8}})");
        // Set high so that the near sphere does not cover it: from a hand 1.5 up at z 0, the line
        // to y 20 at z 60 passes z 6 at 1.5 + 18.5 / 10 = 3.35, above the sphere's top at 2.3.
        far = stage.Add<Dummy>(R"({"Dummy": {}, "position": [0, 20, 60], "layer": "Metal",
            "BoxCollider": {"size": [12, 12, 1]}})");
    });
    for (const Ref<Dummy>* target : {&near, &far}) {
        room.On(1, [&] { player.Aim(Right, (*target)->Position()); });
        room.Run(0.2f);
        Pull();
    }
    room.Each([&] {
        ASSERT_EQ(near->hits.size(), 1u);
        ASSERT_EQ(far->hits.size(), 1u);
        EXPECT_EQ(near->hits[0].cause, gun->CurrentOwner());
        EXPECT_EQ(near->hits[0].damage, 35.0f);
        EXPECT_TRUE(near->hits[0].headShot);
        EXPECT_EQ(near->hits[0].surfType, SurfaceType::Flesh);
        EXPECT_EQ(far->hits[0].damage, 17.5f);
        EXPECT_FALSE(far->hits[0].headShot);
        EXPECT_EQ(far->hits[0].surfType, SurfaceType::Metal);
    });
}

TEST_F(TwoOnTheRange, WithoutOneGestureReloadsTheChamberWaitsForACounterFlick) {
    room.Each([] { GameManager::Instance()->enableOneGestureReloads = false; });
    // Spends one round, so that the 6 counted after the reload shows a refill from 5.
    Pull();
    room.On(1, [&] { player.Flick(Right, FlickDirection::Left); });
    room.Run(2.0f);
    EXPECT_TRUE(BothSee(ChamberState::Closable));
    EXPECT_EQ(Pull(), 0);

    room.On(1, [&] { player.Flick(Right, FlickDirection::Right); });
    EXPECT_TRUE(BothSee(ChamberState::Closed));
    EXPECT_EQ(room.On(1, [&] { return gun->bullets; }), 6);
    EXPECT_EQ(Pull(), 2);
}

TEST_F(TwoOnTheRange, ForgedAndMalformedMessagesDoNothing) {
    const auto call = [&](std::string_view method, std::initializer_list<Value> arguments) {
        gun->View()->CallByName(method, To::All, arguments);
    };
    room.On(0, [&] {
        // Client 1 owns the gun, so a shot sent by client 0 must be ignored whether it names the
        // real owner or the id -1.
        for (const int named : {gun->CurrentOwner()->ViewID(), -1}) call("OnFireProjectile", {kUp * 99.0f, named});
        call("OnNetworkWeaponMsg", {int(WeaponMsg::ReloadStart), 1.0f, 1.0f});
    });
    room.On(1, [&] {
        call("OnFireProjectile", {Vec3(NAN), gun->CurrentOwner()->ViewID()});
        call("OnNetworkWeaponMsg", {int(WeaponMsg::ReloadStart), NAN, 1.0f});
    });
    room.Run(0.2f);
    room.Each([&] {
        EXPECT_FALSE(IsHeard("guns/revolver_shot"));
        EXPECT_EQ(gun->GetChamberState(), ChamberState::Closed);
        // Shows that the silence above means something: a real shot is heard under the same name
        // on this client.
        gun->DebugFireProjectile();
        EXPECT_TRUE(IsHeard("guns/revolver_shot"));
    });
}

}  // namespace
}  // namespace qh
