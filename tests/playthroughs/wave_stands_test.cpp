#include <cstdlib>
#include <filesystem>

#include "engine/audio/sound.h"
#include "engine/base/system/files.h"
#include "engine/host/launch_options.h"
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/render/assets/shader.h"
#include "engine/render/render.h"
#include "engine/xr/tracked_rig.h"
#include "game/avatar/avatar_player.h"
#include "game/hands/handles/string_handle.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/item_spawner.h"
#include "game/presentation/light/dynamic_lighting.h"
#include "game/weapons/guns/bow.h"
#include "game/weapons/guns/special/grenade_launcher.h"
#include "game/weapons/guns/utility/torch.h"
#include "playthroughs/senses.h"
#include "playthroughs/steps.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

using playthrough::IsHeard;
using playthrough::Keep;

using enum Controller;

Ref<AvatarPlayer> Me() {
    return AvatarPlayer::GetLocalAvatar();
}

int Shots() {
    const auto& counts = Network::CallCounts();
    const auto found = counts.find("OnFireProjectile");
    return found == counts.end() ? 0 : found->second;
}

/// Starts the game as `./play --scene LEVEL` does with the fast path in the settings, against the real server, and
/// has the player take the level's place `spawn` as the round starts: the fast path puts both guns into the hands.
void EnterOnTheFastPath(Stage& stage, std::string_view level, std::string_view spawn) {
    LaunchOptions::Get().scene = std::string(level);
    Files::Write(Files::DataDir() / "GameConfig.txt", "fast_path true");
    if (std::getenv("QUILLHAVEN_PICTURE")) Render::StartOffScreen();
    stage.Load("startup");
    ASSERT_TRUE(stage.RunUntil([&] { return Scenes::ActiveName() == level; }));
    // The mode gives a free place: the others are taken out before it does (the bots then find none).
    const Ref<Object> place = Scenes::FindObject(fmt::format("Players/{}", spawn));
    ASSERT_TRUE(place) << level << " has no place " << spawn;
    for (const Ref<Object>& other : place->Parent()->Children()) {
        if (other != place) other->SetActive(false);
    }
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 10.0f));
    ASSERT_TRUE(stage.RunUntil([] { return HandOf(Right).HoldingWeapon() && HandOf(Left).HoldingWeapon(); }, 5.0f))
        << "the fast path put no guns in the hands";
    ASSERT_TRUE(stage.RunUntil(
        [&] { return Distance(Flattened(Me()->Position()), Flattened(place->Position())) < 0.5f; }, 3.0f))
        << "not at " << spawn;
    // The dead do not end the test.
    Me()->defaultHealth = Me()->health = 1e6f;
}

const ItemSpawner& Stand(std::string_view name) {
    const Ref<Object> stand = Scenes::FindObject(fmt::format("Stands/{}", name));
    if (!stand) ThrowFault("there is no stand {}", name);
    return *stand->GetComponent<ItemSpawner>();
}

Vec3 ItemOn(const ItemSpawner& stand) {
    return stand.GetObject().Find("Item")->GetComponent<Collider>()->GetBounds().center;
}

// At the courthouse the guns of the fast path are in both hands. A hand that holds its gun reaches into the grenade
// launcher's stand and is given nothing; it puts the gun into its holster, reaches in again and takes the launcher,
// and fires it into the square, where its grenade bursts. The stand is left empty, and the left hand keeps its gun.
/// Puts the right gun away, walks from the place to the stand and takes what lies on it in the right hand.
void WalkOverAndTake(Player& player, const ItemSpawner& stand) {
    const Vec3 item = ItemOn(stand);
    player.ReachToHolster(Right);
    player.Rest(Right);
    ASSERT_FALSE(HandOf(Right).CurrentItem()) << "the gun did not go into its holster";
    const Vec3 from = Normalized(Flattened(Me()->Position() - item));
    ASSERT_TRUE(player.WalkTo(Vec3(item.x, 0.0f, item.z) + from * 0.45f, 0.2f)) << "cannot walk to the stand";
    player.Face(item);
    player.Reach(Right, item);
    player.Grip(Right);
}

TEST(TheWaveStands, GiveTheCourthousesLauncherToTheHandThatHolsteredItsGun) {
    Room room(1);
    room.On(0, [](Stage& stage) {
        EnterOnTheFastPath(stage, "Courthouse_Horde", "Player2");
        const ItemSpawner& stand = Stand("GrenadeLauncher");
        const Vec3 item = ItemOn(stand);
        Player player;
        // From the player's place, a step over to the stand: the places here let no stick walk.
        const Vec3 side = Normalized(Flattened(Me()->Position() - item));
        player.StepTo(Vec3(item.x, 0.0f, item.z) + side * 0.45f);
        player.Face(item);
        ASSERT_LT(Distance(Flattened(Me()->Position()), Flattened(item)), 2.0f) << "the stand serves nobody so far off";

        const Ref<Grabbable> sixShooter = HandOf(Right).CurrentItem();
        player.Reach(Right, item);
        player.Grip(Right);
        player.Rest(Right);
        EXPECT_EQ(HandOf(Right).CurrentItem(), sixShooter) << "a hand that holds a gun takes nothing from a stand";
        EXPECT_TRUE(stand.IsAvailable());

        player.Release(Right);
        player.ReachToHolster(Right);
        player.Rest(Right);
        ASSERT_FALSE(HandOf(Right).CurrentItem()) << "the gun did not go into its holster";
        EXPECT_EQ(Me()->GetWeapon(AttachPointType::RightHolster), sixShooter.As<Weapon>());

        player.Reach(Right, item);
        player.Grip(Right);
        player.Rest(Right);
        const Ref<GrenadeLauncher> launcher = HandOf(Right).CurrentItem().As<GrenadeLauncher>();
        ASSERT_TRUE(launcher) << "the hand took no grenade launcher from the stand";
        EXPECT_FALSE(stand.IsAvailable()) << "the stand still shows its launcher";
        EXPECT_TRUE(HandOf(Left).HoldingWeapon()) << "the left hand lost its gun";

        // Into the square ahead, some metres beyond the places.
        const Vec3 ground = Me()->Position() + Vec3(0.0f, 0.0f, 7.0f);
        const int before = Shots();
        const int bullets = launcher->bullets;
        player.Face(ground);
        MuzzleOn(player, Right, ground);
        player.Wait(0.6f);
        Keep("launcher");
        EXPECT_FALSE(IsHeard("impacts/explosion"));
        player.Pull(Right);
        EXPECT_EQ(launcher->bullets, bullets - 1) << "the launcher did not fire";
        EXPECT_GT(Shots(), before) << "its shot did not go out as a player's does";
        // It rolls on the ground until its fuse, three seconds from where it lands, has burnt.
        EXPECT_TRUE(stage.RunUntil([] { return IsHeard("impacts/explosion"); }, 5.0f)) << "the grenade burst nowhere";
    });
    room.ExpectAllWell();
}

// In the saloon's street the player walks from his place to the bow's stand, puts the right gun away and takes the
// bow in that hand; the left puts its gun away too, takes the string, draws it back past half and lets go: an arrow
// flies up the street.
TEST(TheWaveStands, GiveTheSaloonsBowToAPlayerWhoWalksOverAndDrawsIt) {
    Room room(1);
    room.On(0, [](Stage& stage) {
        EnterOnTheFastPath(stage, "saloon_survival", "Player4");
        const ItemSpawner& stand = Stand("Bow");
        Player player;
        ASSERT_NO_FATAL_FAILURE(WalkOverAndTake(player, stand));
        const Ref<Bow> bow = HandOf(Right).CurrentItem().As<Bow>();
        ASSERT_TRUE(bow) << "the hand took no bow from the stand";
        EXPECT_FALSE(stand.IsAvailable());

        // Held out at arm's length up the street, upright, so that it nocks an arrow.
        const Vec3 head = TrackedRig::Current()->centerEyeAnchor->Position();
        const Vec3 target = head + Vec3(-8.0f, 0.0f, 0.0f);
        player.Face(target);
        player.Reach(Right, head + Normalized(target - head) * 0.6f);
        player.Aim(Right, target);
        player.ReachToHolster(Left);
        ASSERT_FALSE(HandOf(Left).CurrentItem()) << "the left gun did not go into its holster";
        player.Wait(0.6f);
        ASSERT_EQ(bow->GetArrowState(), ArrowState::OneShot) << "no arrow on the string";
        Keep("bow");

        player.Reach(Left, bow->stringHandleLeft->Position());
        player.Grip(Left);
        const float rest = Distance(bow->relaxedPullPoint->Position(), bow->Position());
        player.Reach(Left, HandOf(Right).Position() - HandOf(Right).Forward() * (rest + 0.8f * bow->maxPull));
        player.Wait(0.2f);
        EXPECT_GT(bow->PullProgress(), 0.5f) << "the string is not drawn";
        const int before = Shots();
        player.Release(Left);
        player.Wait(0.1f);
        EXPECT_EQ(Shots(), before + 1) << "no arrow flew";
        EXPECT_TRUE(IsHeard("long_guns/bow_release"));
    });
    room.ExpectAllWell();
}

// The torch on the stand beside the saloon's places, taken into the hand that put its gun away, lights the ground
// before the player at dusk; the street keeps all of its light away from the lanterns and the torch.
TEST(TheWaveStands, GiveTheSaloonsTorchWhichLightsTheGroundAboutItAtDusk) {
    Room room(1);
    room.On(0, [](Stage& stage) {
        Render::StartOffScreen();
        EnterOnTheFastPath(stage, "saloon_survival", "Player3");
        EXPECT_GE(Shader::Globals().Get<float>("_LightSource_Length"), 1.0f) << "no lantern lights the saloon";
        EXPECT_EQ(Shader::Globals().Get<float>("_BaseLight"), 1.0f) << "the dusk is dimmed";
        Player player;
        ASSERT_NO_FATAL_FAILURE(WalkOverAndTake(player, Stand("Torch")));
        const Ref<Torch> torch = HandOf(Right).CurrentItem().As<Torch>();
        ASSERT_TRUE(torch) << "the hand took no torch from the stand";
        const Vec3 head = TrackedRig::Current()->centerEyeAnchor->Position();
        player.Reach(Right, head + Vec3(0.3f, -0.5f, 0.3f));
        player.Wait(0.5f);
        ASSERT_EQ(torch->GetImportance(), DynamicLighting::Importance::Player) << "the torch is not lit in the hand";

        // The ground just before the player, with and without the torch's light.
        const Vec3 ground =
            Vec3(head.x, 0.0f, head.z) + Flattened(TrackedRig::Current()->centerEyeAnchor->Forward()) * 1.0f;
        player.LookAt(ground);
        player.Wait(1.0f);
        const float lit = playthrough::BrightnessLookedAt();
        DynamicLighting::UnRegisterLightSource(torch);
        stage.Step();
        const float unlit = playthrough::BrightnessLookedAt();
        DynamicLighting::RegisterLightSource(torch);
        stage.Step();
        EXPECT_GT(lit, unlit * 1.1f) << "the torch lights nothing: " << lit << " against " << unlit;
        playthrough::Picture(player, ground, "saloon_torch.png");
    });
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh
