#include "engine/audio/play_counts.h"
#include "game/weapons/guns/utility/menu_gun.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

constexpr Controller kRight = Controller::Right;

int Heard(std::string_view sound) {
    const auto& counts = Sounds::PlayCounts();
    const auto found = counts.find(sound);
    return found == counts.end() ? 0 : found->second;
}

// The hub's menu gun, taken from its stand, flashes pale at the muzzle with each shot at the ground ahead, and is
// heard as the grip on it loosens.
TEST(TheHubsMenuGun, FlashesPaleAtTheMuzzleWithEachShot) {
    Room room(1);
    room.Boot();
    room.On(0, [](Stage&) {
        Player player;
        ASSERT_TRUE(TakeTheHubsMenuGun(player));
        const Ref<MenuGun> gun = HandOf(kRight).CurrentItem().As<MenuGun>();
        ASSERT_TRUE(gun && gun->IsGripped());
        const Vec3 ahead = Normalized(Vec3(gun->Muzzle()->Forward().x, 0.0f, gun->Muzzle()->Forward().z));
        const Vec3 ground = gun->MuzzlePosition() * Vec3(1, 0, 1) + ahead * 4.0f;
        for (int shot = 0; gun->bullets > 0; ++shot) {
            const int left = gun->bullets;
            player.PullAt(kRight, ground);
            ASSERT_LT(gun->bullets, left) << "shot " << shot << " did not fire";
            const Ref<Object> flash = gun->Muzzle()->Find("MenuFlash");
            EXPECT_TRUE(flash && flash->IsActive()) << "no flash at the muzzle on shot " << shot;
        }
        const int grips = Heard("guns/grip");
        player.Release(kRight);
        player.Wait(0.1f);
        EXPECT_FALSE(gun->IsGripped());
        EXPECT_TRUE(HandOf(kRight).CurrentItem()) << "the loose hand let go of it";
        EXPECT_GT(Heard("guns/grip"), grips) << "the grip loosened unheard";
    });
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh
