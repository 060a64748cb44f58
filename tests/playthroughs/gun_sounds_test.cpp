#include "engine/audio/play_counts.h"
#include "engine/base/system/files.h"
#include "engine/host/launch_options.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/weapons/guns/utility/menu_gun.h"
#include "game/weapons/weapon.h"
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

/// Of every sound whose name begins so.
int HeardAny(std::string_view prefix) {
    int times = 0;
    for (const auto& [name, count] : Sounds::PlayCounts()) {
        if (name.starts_with(prefix)) times += count;
    }
    return times;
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

// In the camp's Deathmatch, as `./play --scene alpine_dm` starts it on the fast path, the six casings that a reload
// throws out ring on the ground they fall on, and the bots' shots whiz past the player.
TEST(TheCampsDeathmatch, RingsWithTheSpentCasingsAndWhizzesWithTheBotsShots) {
    Room room(1);
    room.On(0, [](Stage& stage) {
        LaunchOptions::Get().scene = "alpine_dm";
        Files::Write(Files::DataDir() / "GameConfig.txt", "fast_path true");
        stage.Load("startup");
        ASSERT_TRUE(stage.RunUntil([] { return Scenes::ActiveName() == "alpine_dm"; }));
        ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 10.0f));
        const Ref<AvatarPlayer> me = AvatarPlayer::GetLocalAvatar();
        ASSERT_TRUE(me);
        me->defaultHealth = me->health = 1e6f;  // against the bots' fire, and never sent back to a place

        Player player;
        player.Draw(kRight);
        const Ref<Weapon> gun = HandOf(kRight).CurrentItem().As<Weapon>();
        ASSERT_TRUE(gun) << "nothing drawn";
        const Vec3 ground = Flattened(me->Position()) + Flattened(gun->Muzzle()->Forward()) * 3.0f;
        for (int shot = 0; shot < 6 && gun->bullets > 0; ++shot) player.PullAt(kRight, ground);
        EXPECT_EQ(gun->bullets, 0);
        EXPECT_EQ(HeardAny("guns/casing_"), 0) << "a casing rang before it fell";
        player.Flick(kRight, FlickDirection::Left);
        EXPECT_TRUE(stage.RunUntil([] { return HeardAny("guns/casing_") > 0; }, 3.0f)) << "no casing rang";
        EXPECT_LE(HeardAny("guns/casing_"), 6) << "a casing rang more than once";
        player.Flick(kRight, FlickDirection::Right);
        EXPECT_TRUE(stage.RunUntil([] { return Heard("impacts/whiz_by") > 0; }, 60.0f))
            << "no bot's shot whizzed past the player";
    });
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh
