#include "game/weapons/guns/grenade_launcher.h"

#include "game/weapons/bullets/bullet_grenade.h"
#include "ordnance.h"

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
        while (!gun->IsEmpty()) {
            player.Pull(Right);
            stage.Run(1.0f);
        }
        player.Flick(Right, FlickDirection::Left);
        stage.Run(1.5f);
    }

    Stage stage;
    Player player;
    Ref<GrenadeLauncher> gun;
    int shots = 0;
};

TEST_F(TheGrenadeLauncher, LobsAGrenadeThatHurtsOnceAndWaitsOutItsInterval) {
    const Ref<Dummy> target = AddDummy(stage, 5.0f);
    player.Pull(Right);
    EXPECT_EQ(CountInScene<BulletGrenade>(), 1);
    player.Pull(Right);
    EXPECT_EQ(shots, 1) << "too soon";
    EXPECT_EQ(gun->bullets, 1);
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
    EmptyAndReload();
    EXPECT_EQ(gun->TimesReloaded(), 3);
    EXPECT_TRUE(gun->IsEmpty());
    EXPECT_EQ(shots, 8);

    gun->GetObject().SetActive(false);
    gun->GetObject().SetActive(true);
    EXPECT_EQ(gun->TimesReloaded(), 0);
    EXPECT_TRUE(gun->CanReload() == false) << "full again";
}

TEST_F(TheGrenadeLauncher, InCasualModeItReloadsItselfAndIsSpentWhenItsReloadsAreGone) {
    GameManager::SetEnableCasualMode(true);
    for (int pull = 0; pull < 12; ++pull) {
        player.Pull(Right);
        stage.Run(1.5f);
    }
    EXPECT_EQ(shots, 8) << "two loads and three reloads";
    EXPECT_EQ(gun->TimesReloaded(), 3);
    EXPECT_TRUE(gun->IsOverheated());
    EXPECT_TRUE(gun->IsEmpty());
}

}  // namespace
}  // namespace qh
