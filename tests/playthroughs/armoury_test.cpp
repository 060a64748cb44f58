#include <limits>
#include <optional>

#include "engine/audio/sound.h"
#include "engine/base/system/files.h"
#include "engine/console/console.h"
#include "engine/host/launch_options.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/assets/material.h"
#include "engine/render/components/renderer.h"
#include "engine/render/render.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/spawning/item_spawner.h"
#include "game/platform/platform.h"
#include "game/weapons/bullets/explosive_bullet.h"
#include "game/weapons/guns/one_shot.h"
#include "game/weapons/guns/special/blaster.h"
#include "game/weapons/throwables/dynamite.h"
#include "game/weapons/throwables/tomahawk.h"
#include "playthroughs/senses.h"
#include "playthroughs/steps.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;
using playthrough::IsHeard;
using playthrough::Keep;
using playthrough::TakeFrom;

Ref<AvatarPlayer> Me() {
    return AvatarPlayer::GetLocalAvatar();
}

/// Starts the game as `./play --scene alpine_dm` does with the fast path in the settings: the local player and seven
/// bots in a Deathmatch, some seconds in, past the round's first invulnerable moments.
void EnterTheCamp(Stage& stage) {
    LaunchOptions::Get().scene = "alpine_dm";
    Files::Write(Files::DataDir() / "GameConfig.txt", "fast_path true");
    if (std::getenv("QUILLHAVEN_PICTURE")) Render::StartOffScreen();
    stage.Load("startup");
    ASSERT_TRUE(stage.RunUntil([] { return Scenes::ActiveName() == "alpine_dm"; }));
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 8.0f));
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::Get()->ReadyPlayers().Count() == 8; }, 2.0f));
    // The player takes the bots' fire for as long as the test lasts, and is never sent back to a place.
    Me()->defaultHealth = Me()->health = 1e6f;
    stage.Run(5.0f);
}

const ItemSpawner& Stand(std::string_view name) {
    const Ref<Object> stand = Scenes::FindObject(fmt::format("WeaponStands/{}", name));
    if (!stand) ThrowFault("there is no stand {}", name);
    return *stand->GetComponent<ItemSpawner>();
}

/// The nearest living bot that is some metres off.
Ref<AvatarBase> Quarry(Vec3 from) {
    Ref<AvatarBase> best;
    for (const Ref<AvatarBase>& avatar : GameMode::Get()->ReadyPlayers()) {
        if (!avatar || !avatar->IsBot() || avatar->IsDead()) continue;
        const float metres = Distance(avatar->Position(), from);
        if (metres < 3.5f || metres > 9.0f) continue;
        if (!best || metres < Distance(best->Position(), from)) best = avatar;
    }
    return best;
}

/// The count that the online services keep for the achievement, or -1 until they have answered.
int64_t AchievementCount(Stage& stage, Achievement achievement) {
    int64_t count = -1;
    Platform::GetAchievementProgress(
        {achievement}, {&stage, [&](bool success, const std::vector<Online::AchievementProgress>& progress) {
                            if (success && !progress.empty()) count = progress[0].count;
                        }});
    stage.RunUntil([&] { return count >= 0; }, 3.0f);
    return count;
}

// A stick of dynamite from the stand by the tower, lit by the trigger once the thrower faces a bot, held until the fuse
// is short and thrown where the bot will be: the blast kills it in the thrower's name. A blast of the stand's strength
// takes at most 80 of a bot's 100, so the stick is made strong enough to kill whatever it reaches. The profile keeps no
// achievements, so the online services count none for it.
TEST(TheCampsStands, GiveDynamiteThatKillsInTheThrowersName) {
    Room room(1);
    room.On(0, [](Stage& stage) {
        EnterTheCamp(stage);
        ASSERT_EQ(AchievementCount(stage, Achievement::zqv_explosive), 0);
        Ref<AvatarBase> killed;
        AvatarBase::OnLocalPlayerGotKill.Subscribe(&stage,
                                                   [&](Ref<AvatarBase>, Ref<AvatarBase> target) { killed = target; });

        Player player;
        for (int stick = 0; stick < 6 && !killed; ++stick) {
            if (Me()->IsDead()) ASSERT_TRUE(stage.RunUntil([] { return !Me()->IsDead(); }, 15.0f));
            const ItemSpawner& stand = Stand("StandDynamite");
            ASSERT_TRUE(stage.RunUntil([&] { return stand.IsAvailable(); }, 15.0f));
            const Ref<Dynamite> dynamite = TakeFrom(player, stand).As<Dynamite>();
            ASSERT_TRUE(dynamite) << "the hand took no dynamite from the stand";
            dynamite->damage = 1000;

            // Turned to the bot before the fuse is lit, so that turning does not eat the fuse.
            Ref<AvatarBase> bot;
            stage.RunUntil([&] { return bool(bot = Quarry(Me()->Position())); }, 5.0f);
            if (bot) player.Face(bot->Position());
            player.Pull(Right);
            ASSERT_TRUE(dynamite->IsLit());
            if (!bot || bot->IsDead()) {
                player.Throw(Right, {0, 3, 4});
                stage.Run(dynamite->fuseLength);
                continue;
            }
            // Thrown to land where the bot will be half a second on, a little before the fuse ends.
            const float flightSecs = 0.5f;
            const float throwAt = Time::Now() + dynamite->fuseLength - flightSecs - 0.4f;
            while (Time::Now() < throwAt) stage.Step();
            if (bot->IsDead()) {
                player.Throw(Right, {0, 3, 4});
                stage.Run(1.0f);
                continue;
            }
            const Vec3 aim = bot->Position() + bot->Velocity() * flightSecs;
            player.Face(aim);
            const Vec3 hand = HandOf(Right).GetObject().Position();
            player.Throw(Right, (aim - hand) / flightSecs + Vec3(0.0f, 4.905f * flightSecs, 0.0f));
            stage.RunUntil([&] { return !dynamite || !dynamite->GetObject().IsActive(); }, 2.0f);
            stage.Run(0.5f);
        }
        ASSERT_TRUE(killed) << "no stick of dynamite killed anyone";
        EXPECT_TRUE(killed->IsDead());
        EXPECT_GE(Me()->GetProps<GameModeStats>()->Kills(), 1) << "the match counts the kill for the thrower";
        EXPECT_EQ(AchievementCount(stage, Achievement::zqv_explosive), 0);
    });
}

// The OneShot from its stand fires its heavy round, which bursts where it strikes the ground before a bot's feet and
// kills the bot in the shooter's name with its blast alone. The round is made strong enough to kill whatever the blast
// reaches, since the bots' own fire also hurts them.
TEST(TheCampsStands, GiveTheOneShotWhoseRoundBurstsWhereItStrikes) {
    Room room(1);
    room.On(0, [](Stage& stage) {
        EnterTheCamp(stage);
        Player player;
        const Ref<OneShot> gun = TakeFrom(player, Stand("StandOneShot")).As<OneShot>();
        ASSERT_TRUE(gun) << "the hand took no OneShot from the stand";
        ASSERT_TRUE(gun->bulletPrefab && gun->bulletPrefab->GetComponent<BulletOneShot>());
        gun->damage = 1000;
        Ref<AvatarBase> killed;
        AvatarBase::OnLocalPlayerGotKill.Subscribe(&stage,
                                                   [&](Ref<AvatarBase>, Ref<AvatarBase> target) { killed = target; });

        // A bot in the open, the ground before whose feet the gun's hand can see.
        Ref<AvatarBase> bot;
        const auto before = [&] {
            const Vec3 feet = bot->Position() + bot->Velocity() * 0.1f;
            return feet + Normalized(Flattened(Me()->Position() - feet)) * 0.4f;
        };
        const auto inTheOpen = [&] {
            bot = Quarry(Me()->Position());
            if (!bot) return false;
            const Vec3 hand = HandOf(Right).Position();
            const std::optional<RaycastHit> seen =
                Physics::Raycast(Ray(hand, before() - hand), kInfinity, Physics::kDefaultLayers, Triggers::Ignore);
            return seen && (Distance(seen->point, before()) < 0.3f ||
                            seen->collider->GetComponentInParent<AvatarBase>() == bot);
        };
        ASSERT_TRUE(stage.RunUntil(inTheOpen, 20.0f)) << "no bot in the open";
        player.Aim(Right, before());
        EXPECT_FALSE(IsHeard("impacts/explosion"));
        player.PullAt(Right, before());
        EXPECT_EQ(gun->bullets, 0) << "it did not fire";
        EXPECT_TRUE(stage.RunUntil([] { return IsHeard("impacts/explosion"); }, 2.0f)) << "the round burst nowhere";
        Keep("oneshot");
        EXPECT_TRUE(stage.RunUntil([&] { return killed != nullptr; }, 0.5f)) << "the burst killed nobody";
        EXPECT_EQ(killed, bot) << "the burst killed another than the bot at whose feet it struck";
    });
}

/// Where the burst of a OneShot round is heard on this client, or nowhere (NaN) while none is.
Vec3 BurstHeard() {
    const int emitter = SoundRef::Find("impacts/explosion").Emitter();
    return emitter >= 0 ? Sounds::Position(emitter) : Vec3(std::numeric_limits<float>::quiet_NaN());
}

// Two players in the camp's Deathmatch, each a client process with the real server between them. The round of a
// OneShot from the stand by the tower, fired by one at the ground ahead, flies on each client and bursts on each where
// it strikes, there and nowhere else.
TEST(TheCampsStands, GiveTheOneShotWhoseRoundBurstsAlikeOnEveryClient) {
    Room room(2);
    room.Boot("alpine_dm");
    ASSERT_TRUE(room.UntilIn("alpine_dm"));
    if (std::getenv("QUILLHAVEN_PICTURE")) room.On(1, [] { Render::StartOffScreen(); });
    room.Each([] { ASSERT_TRUE(Console::Run("invulnerable true")); });
    playthrough::ReadyOnARing(room, 0);
    playthrough::ReadyOnARing(room, 1);
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 15.0f)) << "no round";
    room.Run(4.0f);  // past the start's grace, in which every gun dry-fires

    const Vec3 ground = room.On(0, [] {
        Player player;
        const Ref<OneShot> gun = TakeFrom(player, Stand("StandOneShot")).As<OneShot>();
        EXPECT_TRUE(gun) << "the hand took no OneShot from the stand";
        if (!gun) return Vec3();
        // The ground a few metres off, where nothing stands between it and the gun's hand.
        std::optional<Vec3> ground;
        for (int turn = 0; turn < 12 && !ground; ++turn) {
            const Vec3 way = Euler(0.0f, 30.0f * float(turn), 0.0f) * Vec3(0.0f, 0.0f, 1.0f);
            const Vec3 above = Me()->Position() + way * 4.0f + Vec3(0.0f, 3.0f, 0.0f);
            const std::optional<RaycastHit> below =
                Physics::Raycast(Ray(above, Vec3(0.0f, -1.0f, 0.0f)), 10.0f, Physics::kDefaultLayers, Triggers::Ignore);
            if (!below || below->point.y > Me()->Position().y + 0.3f) continue;
            player.Face(below->point);
            player.Aim(Right, below->point);
            const Vec3 hand = HandOf(Right).Position();
            const std::optional<RaycastHit> seen =
                Physics::Raycast(Ray(hand, below->point - hand), kInfinity, Physics::kDefaultLayers, Triggers::Ignore);
            if (seen && Distance(seen->point, below->point) < 0.3f) ground = below->point;
        }
        EXPECT_TRUE(ground) << "no open ground round the stand";
        if (!ground) return Vec3();
        EXPECT_FALSE(IsHeard("impacts/explosion"));
        player.PullAt(Right, *ground);
        EXPECT_EQ(gun->bullets, 0) << "it did not fire";
        return *ground;
    });
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(room.Until([] { return IsFinite(BurstHeard()); }, 3.0f)) << "the round burst on no client, or on one";
    const std::vector<Vec3> bursts = room.Each([] { return BurstHeard(); });
    for (size_t client = 0; client < bursts.size(); ++client) {
        EXPECT_LT(Distance(bursts[client], ground), 1.0f)
            << "on client " << client << " the round burst elsewhere than where it struck";
    }
    room.On(1, [&] {
        Player player;
        player.LookAt(ground);
        player.Wait(0.1f);
        Keep("oneshot-seen");
    });
    room.ExpectAllWell();
}

// The Blaster from its stand heats as it fires: its fins glow, more with every shot, until it overheats and smokes.
TEST(TheCampsStands, GiveTheBlasterWhoseFinsGlowWithItsHeat) {
    Room room(1);
    room.On(0, [](Stage& stage) {
        EnterTheCamp(stage);
        Player player;
        const Ref<Blaster> gun = TakeFrom(player, Stand("StandBlaster")).As<Blaster>();
        ASSERT_TRUE(gun) << "the hand took no Blaster from the stand";
        const Renderer& fins = *gun->GetObject().Find("body/ejector/chamber")->GetComponent<Renderer>();

        const Vec3 ahead = Me()->Position() + Me()->Forward() * 8.0f + Vec3(0, 1.2f, 0);
        player.Face(ahead);
        player.Aim(Right, ahead);
        float glow = 0.0f;
        for (int shot = 0; shot < 12 && !gun->IsOverheated(); ++shot) {
            player.Pull(Right);
            const float now = fins.SharedMaterial()->GetFloat("_EmissionAddIntensity");
            EXPECT_GT(now, glow) << "shot " << shot;
            glow = now;
        }
        EXPECT_GT(glow, 0.6f);
        player.Rest(Right);
        player.LookAt(gun->GetObject().Find("body/ejector/chamber")->Position());
        stage.Step(2);
        Keep("blaster");
    });
}

// At the hub's fair, behind the boards: a tomahawk from the stand of what is thrown, flung at the ground ahead, bursts
// where it strikes, and the stand fills again.
TEST(TheFairsStands, GiveATomahawkThatBurstsWhereItStrikes) {
    Room room(1);
    room.Boot();
    room.On(0, [](Stage& stage) {
        if (std::getenv("QUILLHAVEN_PICTURE")) Render::StartOffScreen();
        const ItemSpawner& stand = *Scenes::FindObject("Fair/Throws/Stands/Tomahawk")->GetComponent<ItemSpawner>();
        const Vec3 item = stand.GetObject().Find("Item")->GetComponent<Collider>()->GetBounds().center;
        Player player;
        ASSERT_TRUE(player.WalkTo(Vec3(item.x + 2.2f, 0.0f, item.z), 0.3f));
        player.Face(item);
        player.LookAt(item);
        stage.Step(2);
        Keep("throws");
        ASSERT_TRUE(player.WalkTo(Vec3(item.x + 0.45f, 0.0f, item.z), 0.2f));
        player.Face(item);
        player.Reach(Right, item);
        player.Grip(Right);
        player.Rest(Right);
        const Ref<Tomahawk> tomahawk = HandOf(Right).CurrentItem().As<Tomahawk>();
        ASSERT_TRUE(tomahawk) << "the hand took no tomahawk from the stand";
        EXPECT_FALSE(stand.IsAvailable());

        player.Face(Me()->Position() + Vec3(4, 0, 0));
        player.Throw(Right, {5, 1, 0});
        EXPECT_TRUE(stage.RunUntil([&] { return !tomahawk || !tomahawk->GetObject().IsActive(); }, 3.0f))
            << "it never burst";
        EXPECT_TRUE(IsHeard("impacts/explosion"));
        EXPECT_TRUE(stage.RunUntil([&] { return stand.IsAvailable(); }, 8.0f)) << "the stand stays empty";

        // Across the fair, the guns.
        const Vec3 guns = Scenes::FindObject("Fair/Armoury/Stands/LightGun")->Position();
        ASSERT_TRUE(player.WalkTo(guns - Vec3(2.2f, 0.0f, 0.0f), 0.3f, 60.0f));
        player.LookAt(guns + Vec3(0.0f, 1.0f, 0.0f));
        stage.Step(2);
        Keep("guns");
    });
    room.ExpectAllWell();
}

// In the camp and at the hub's fair the player walks up to every stand in turn and takes from it what it shows.
class EveryStand : public testing::TestWithParam<std::string_view> {};

TEST_P(EveryStand, GivesWhatItShows) {
    Room room(1);
    if (GetParam() == "townhub") room.Boot();
    room.On(0, [](Stage& stage) {
        if (GetParam() != "townhub") {
            LaunchOptions::Get().scene = std::string(GetParam());
            Files::Write(Files::DataDir() / "GameConfig.txt", "fast_path true");
            stage.Load("startup");
            ASSERT_TRUE(stage.RunUntil([] { return Scenes::ActiveName() == GetParam(); }));
            ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 10.0f));
            stage.Run(3.0f);
        }
        ASSERT_TRUE(stage.RunUntil([] { return Me() && !Me()->IsDead(); }, 5.0f));
        // Against the bots' fire.
        Me()->defaultHealth = Me()->health = 1e6f;

        int taken = 0;
        Player player;
        for (const Ref<ItemSpawner>& stand : Scenes::FindAll<ItemSpawner>()) {
            const Vec3 item = stand->GetObject().Find("Item")->GetComponent<Collider>()->GetBounds().center;
            const Vec3 foot(item.x, 0.0f, item.z);
            const std::string path = stand->GetObject().Path();
            ASSERT_TRUE(stage.RunUntil([&] { return stand->IsAvailable(); }, 40.0f)) << path << " stays empty";
            // From the side that the row of stands is read from.
            const Vec3 back = Flattened(stand->GetObject().Parent()->Forward());
            ASSERT_TRUE(player.WalkTo(foot - back * 2.2f, 0.3f, 60.0f)) << path;
            ASSERT_TRUE(player.WalkTo(foot - back * 0.45f, 0.2f)) << path;
            // The right hand lets go of what it holds first. A bot may have been quicker to the stand.
            if (HandOf(Right).CurrentItem()) player.Release(Right);
            ASSERT_TRUE(stage.RunUntil(
                [&] { return stand->IsAvailable() && !HandOf(Right).CurrentItem() && HandOf(Right).CanUseHands(); },
                40.0f))
                << path << " stays empty";
            player.Face(item);
            player.Reach(Right, item);
            player.Grip(Right);
            const Ref<Grabbable> held = HandOf(Right).CurrentItem();
            ASSERT_TRUE(held) << "nothing from " << path;
            EXPECT_TRUE(held->Name().starts_with(stand->itemPrefab->Name())) << path << " gave " << held->Name();
            ++taken;
            held->DestroyItem();
            player.Release(Right);
            player.Rest(Right);
        }
        EXPECT_EQ(taken, GetParam() == "townhub" ? 11 : 12) << "every stand in the scene";
    });
    room.ExpectAllWell();
}

INSTANTIATE_TEST_SUITE_P(Scenes, EveryStand, testing::Values("alpine_dm", "townhub"));

}  // namespace
}  // namespace qh
