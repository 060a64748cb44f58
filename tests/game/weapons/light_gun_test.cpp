/*
 * Tests what a power-up does to guns of the LightGun type, first on one stage and then between two
 * clients. Both fixtures take the gun's bench name as their parameter, so the tests run once for
 * "LightGun" and once for "Hellfire". The solo test raises the static power-up event with true and
 * then false, and reads the bullets and the particle children after each. The room test fires on
 * client 1 and checks hits, chamber and owner from both sides.
 */
#include "game/weapons/guns/utility/light_gun.h"

#include "ordnance.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;

class ThePowerUpGuns : public testing::TestWithParam<std::string_view> {
protected:
    void SetUp() override {
        EnterRange(stage);
        gun = TakeFromBench<LightGun>(player, GetParam());
    }
    bool Shows(std::string_view part) const { return gun->GetObject().Find(part)->IsActive(); }

    Stage stage;
    Player player;
    Ref<LightGun> gun;
};

TEST_P(ThePowerUpGuns, APowerUpRefillsThemAndSwapsTheirParticles) {
    for (int shot = 0; shot < 4; ++shot) player.Pull(Right);
    EXPECT_EQ(gun->bullets, 2);
    stage.Run(0.5f);
    // The dummy comes after the first four shots, so only the fifth can reach it and one hit is
    // the exact count.
    const Ref<Dummy> target = AddDummy(stage, 6.0f);
    player.Pull(Right);
    stage.Run(0.3f);
    ASSERT_EQ(target->hits.size(), 1u);
    EXPECT_EQ(target->hits[0].damage, 35.0f);

    GameManager::OnWeaponsPoweredUp.Raise(true);
    EXPECT_EQ(gun->bullets, 6);
    EXPECT_FALSE(Shows("Glints"));
    EXPECT_TRUE(Shows("Flare"));
    EXPECT_FALSE(Shows("Aura"));
    stage.Run(1.1f);
    EXPECT_TRUE(Shows("Aura"));

    // One shot takes the gun from 6 to 5, so the 6 at the end can only come from a second refill.
    player.Pull(Right);
    GameManager::OnWeaponsPoweredUp.Raise(false);
    EXPECT_TRUE(Shows("Glints"));
    EXPECT_FALSE(Shows("Aura"));
    EXPECT_TRUE(Shows("Fade"));
    stage.Run(10.1f);
    EXPECT_FALSE(Shows("Fade"));
    EXPECT_EQ(gun->bullets, 6) << "refilled as the power-up ends";
}

INSTANTIATE_TEST_SUITE_P(OnTheBench, ThePowerUpGuns, testing::Values("LightGun", "Hellfire"));

/// Client 1 fires the gun, and client 0 watches.
class TwoWithAPowerUpGun : public testing::TestWithParam<std::string_view> {
protected:
    Room room{2, {.delayMs = 30}};
    Player player;
    Ref<LightGun> gun;
    Ref<Dummy> target;
};

TEST_P(TwoWithAPowerUpGun, BothSeeEachShotHurtOnceTheReloadAndTheLetGo) {
    room.Each([&](Stage& stage) { EnterRange(stage); });
    ASSERT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }));
    room.On(1, [&] { gun = TakeFromBench<LightGun>(player, GetParam()); });
    // Worked out on client 1 alone and handed to both, so that the two dummies stand at the same
    // spot.
    const Vec3 ahead = room.On(1, [&] { return gun->MuzzlePosition() + gun->Muzzle()->Forward() * 6.0f; });
    room.Each([&](Stage& stage) {
        gun = OnBench<LightGun>(GetParam());
        target = AddDummyAt(stage, ahead, Vec3(1.0f, 1.0f, 0.2f));
    });
    ASSERT_TRUE(room.Until([&] { return gun->CurrentOwner() != nullptr; }));

    room.On(1, [&] {
        // Six pulls use up a full gun, so the 6 bullets read later must come from the flick.
        for (int shot = 0; shot < 6; ++shot) player.Pull(Right);
    });
    room.Run(0.5f);
    room.Each([&] {
        ASSERT_EQ(target->hits.size(), 6u);
        EXPECT_EQ(target->Total(), 6 * 35.0f);
    });
    room.On(1, [&] { player.Flick(Right, FlickDirection::Left); });
    room.Run(2.0f);
    EXPECT_EQ(room.On(1, [&] { return gun->bullets; }), 6);
    room.Each([&] { EXPECT_EQ(gun->GetChamberState(), ChamberState::Closed); });
    room.On(1, [&] { player.Release(Right); });
    EXPECT_TRUE(room.Until([&] { return gun->CurrentOwner() == nullptr; }, 2.0f));
}

INSTANTIATE_TEST_SUITE_P(OnTheBench, TwoWithAPowerUpGun, testing::Values("LightGun", "Hellfire"));

}  // namespace
}  // namespace qh
