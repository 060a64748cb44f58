#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/mixer.h"
#include "engine/audio/sound.h"
#include "engine/physics/collider.h"
#include "engine/render/assets/material.h"
#include "engine/render/assets/shader.h"
#include "engine/render/components/lighting.h"
#include "engine/render/components/renderer.h"
#include "engine/render/effects/image_effects.h"
#include "engine/render/render.h"
#include "game/avatar/avatar_player.h"
#include "game/hands/pointers/virtual_fence.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_point.h"
#include "game/presentation/light/dynamic_lighting.h"
#include "game/presentation/screen/screen_fader.h"
#include "game/weapons/guns/auto_fire.h"
#include "game/weapons/guns/utility/torch.h"
#include "game/weapons/props/reactive_surfaces.h"
#include "playthroughs/steps.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

constexpr Controller kRight = Controller::Right;

Ref<AvatarPlayer> Me() {
    return AvatarPlayer::GetLocalAvatar();
}

/// Saves what the player sees into QUILLHAVEN_PICTURE_DIR, when it is set.
void Picture(Player& player, Vec3 lookAt, const char* name) {
    const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR");
    if (!folder) return;
    player.LookAt(lookAt);
    player.Wait(0.2f);
    Render::SaveScreenshot(std::filesystem::path(folder) / name);
}

float DissolveOf(const Component& item) {
    return item.GetComponent<Renderer>()->SharedMaterial()->GetFloat("_Dissolve");
}

bool IsNearColor(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
}

/// The colour at the horizon of a sky material of the content.
Color HorizonOf(std::string_view sky) {
    return Material::Find(sky)->GetColor("_Horizon");
}

/// The fog that the level is made with.
Color LevelFog() {
    return Scenes::Find<Atmosphere>()->settings.fogColor;
}

/// A player in Spooky Town at midnight, which keeps torchlight, a client process with the real server.
TEST(AtMidnight, ATorchTakenFromItsRailLightsTheStreetAndBurnsAWebThatTheSpidersSpinAgain) {
    Room room(1);
    room.Boot("spookytown_horde");
    room.On(0, [](Stage& stage) {
        ASSERT_TRUE(Render::StartOffScreen());
        // The rail at the player's end of the lobby's row.
        const std::string side = Me()->Position().x < 0.0f ? "West" : "East";
        const Ref<Torch> torch = Scenes::FindObject("Rails/Torch" + side)->GetComponent<Torch>();
        const Ref<BurnableItem> web = Scenes::FindObject("Rails/Rail" + side + "/Cobweb")->GetComponent<BurnableItem>();
        ASSERT_TRUE(torch && web);
        stage.Step();
        // The street's lanterns and both torches on their rails.
        EXPECT_GE(Shader::Globals().Get<float>("_LightSource_Length"), 3.0f);
        EXPECT_LT(Shader::Globals().Get<float>("_BaseLight"), 0.9f) << "the street is not dimmed away from the lights";

        Player player([&] { stage.Step(); });
        const Vec3 rail = torch->Position();
        player.Face(rail);
        // From the place, a step across the play area to the rail.
        player.StepTo(rail + Vec3(rail.x < 0.0f ? 0.7f : -0.7f, 0.6f, 0.0f));
        player.Reach(kRight, rail);
        player.Grip(kRight);
        player.Wait(0.3f);
        ASSERT_EQ(torch->GetImportance(), DynamicLighting::Importance::Player) << "the torch is not in the hand";
        player.Reach(kRight, Me()->Position() + Vec3(0.35f, 1.2f, 0.3f));
        player.Wait(0.5f);
        const auto slots = Shader::Globals().Get<std::vector<Vec4>>("_LightSourcePositions");
        EXPECT_THAT(Vec3(slots[0]), IsNear(torch->GetLightPosition(), 0.05f)) << "the held torch is not first";
        const float radius = Shader::Globals().Get<std::vector<float>>("_LightSourceRadii")[0];
        EXPECT_TRUE(radius >= 1.8f * 0.75f && radius <= 2.2f) << radius;

        // Everything flickers: the torch in the hand (its reach beside what the height of the hand makes of it), the
        // nearest lantern and the street's light away from the lamps.
        const Ref<LightSource> lantern = Scenes::Find<LightSource>();
        ASSERT_TRUE(lantern) << "the street has no lantern";
        const auto spread = [](Vec2 range) { return range.y - range.x; };
        Vec2 torchReach{kInfinity, -kInfinity}, lanternReach = torchReach, baseLight = torchReach;
        const auto widen = [](Vec2& range, float value) {
            range = {std::min(range.x, value), std::max(range.y, value)};
        };
        for (int frame = 0; frame < 3 * 72; ++frame) {
            stage.Step();
            widen(torchReach,
                  Shader::Globals().Get<std::vector<float>>("_LightSourceRadii")[0] / torch->RadiusModifier());
            widen(lanternReach, lantern->GetLightRadius());
            widen(baseLight, Shader::Globals().Get<float>("_BaseLight"));
        }
        EXPECT_GT(spread(torchReach), 0.04f) << "the torch burns steady";
        EXPECT_GT(spread(lanternReach), 0.08f) << "the lantern burns steady";
        EXPECT_GT(spread(baseLight), 0.005f) << "the street's light does not breathe";

        // The ground and the rail about the torch, with and without its light.
        player.LookAt(rail + Vec3(0.0f, -0.9f, 0.0f));
        player.Wait(0.2f);
        const float lit = playthrough::BrightnessLookedAt();
        DynamicLighting::UnRegisterLightSource(torch);
        stage.Step();
        const float unlit = playthrough::BrightnessLookedAt();
        DynamicLighting::RegisterLightSource(torch);
        stage.Step();
        EXPECT_GT(lit, unlit * 1.15f) << "the torch lights nothing: " << lit << " against " << unlit;
        Picture(player, rail + Vec3(0.0f, -0.3f, 0.0f), "torch.png");

        // Held up high, it lights farther.
        player.Reach(kRight, Me()->Position() + Vec3(0.2f, 2.25f, 0.3f));
        player.Wait(1.5f);
        EXPECT_GT(torch->GetLightRadius(), 1.8f * 1.3f);

        // Brushed through the web beneath the rail, it burns it away; the web comes back ten to fifteen seconds on.
        const Ref<Collider> webCollider = web->GetComponent<Collider>();
        const Vec3 middle = web->Position();
        const Vec3 along = web->GetObject().Right();
        player.Reach(kRight, middle + along * 0.35f);
        player.Reach(kRight, middle - along * 0.35f);
        ASSERT_TRUE(player.WaitUntil([&] { return !webCollider->IsEnabled(); }, 1.0f))
            << "the torch did not burn the web";
        const float burnt = Time::Now();
        EXPECT_GE(SoundRef::Find("props/burn").Emitter(), 0) << "the web burns silently";
        EXPECT_TRUE(player.WaitUntil([&] { return DissolveOf(*web) >= 1.0f; }, 1.0f)) << "the web did not burn away";
        Picture(player, middle, "web_burnt.png");
        player.Rest(kRight);
        EXPECT_TRUE(player.WaitUntil([&] { return webCollider->IsEnabled(); }, 17.0f)) << "the web never came back";
        EXPECT_TRUE(Time::Now() - burnt > 9.5f && Time::Now() - burnt < 16.5f) << Time::Now() - burnt;
        EXPECT_TRUE(player.WaitUntil([&] { return DissolveOf(*web) <= 0.0f; }, 1.0f)) << "the web is not whole again";
    });
    room.ExpectAllWell();
}

/// The edge of the room the player stands in, on the rig of every scene: here the train depot's.
TEST(ThePlayArea, FadesThePictureAsTheHeadNearsItsEdgeAndShowsItsFenceWhileTheRightStickIsHeld) {
    Room room(1);
    room.Boot("traindepot");
    room.On(0, [](Stage& stage) {
        ASSERT_TRUE(Render::StartOffScreen());
        const Ref<VirtualFence> fence = Scenes::Find<VirtualFence>();
        ASSERT_TRUE(fence) << "the player's rig has no fence";
        const Ref<Renderer> mesh = fence->GetComponent<Renderer>();
        const Object& rig = fence->GetObject();
        EXPECT_NEAR(rig.LocalScale().x, 4.8768f, 1e-3f) << "a room of sixteen feet";
        EXPECT_THAT(Flattened(rig.Position()), IsNear(Flattened(Me()->GetSpawnPoint()->Position()), 0.05f))
            << "the fence stands not where the player came in";

        Player player([&] { stage.Step(); });
        const Vec3 centre = rig.Position();
        const Vec3 side = rig.Right();
        const auto fade = [] { return ScreenFader::GetOverride(FadeOverlay::VirtualFence); };
        const auto muffle = [] { return Mixer::EffectOf(MixerGroup::Find("Effects")).muffle; };
        player.StepTo(centre + side * 1.0f + Vec3(0.0f, 1.7f, 0.0f));
        EXPECT_EQ(fade(), 0.0f) << "a metre from the middle";
        EXPECT_EQ(muffle(), 0.0f) << "a metre from the middle";
        player.StepTo(centre + side * 2.35f + Vec3(0.0f, 1.7f, 0.0f));
        EXPECT_GT(fade(), 0.3f) << "a tenth of a metre from the edge";
        EXPECT_LT(fade(), 0.95f);
        player.StepTo(centre + side * 2.8f + Vec3(0.0f, 1.7f, 0.0f));
        EXPECT_NEAR(fade(), 0.95f, 1e-3f) << "beyond the edge the way back stays in sight";
        EXPECT_GT(muffle(), 0.5f) << "beyond the edge the sound is not dulled";
        EXPECT_FALSE(mesh->IsEnabled()) << "the fence is drawn unasked";

        player.StepTo(centre + side * 1.2f + Vec3(0.0f, 1.7f, 0.0f));
        // The stick walks the player on, and the room with the player.
        player.Walk({0.0f, 1.0f}, 1.5f);
        player.Wait(0.2f);
        EXPECT_GT(Distance(rig.Position(), centre), 1.0f) << "the fence stayed behind";
        EXPECT_EQ(fade(), 0.0f) << "walking by the stick darkens the picture";
        EXPECT_EQ(muffle(), 0.0f) << "back inside, the sound stays dulled";
        player.State()[kRight].buttons.Set(Button::Stick, true);
        player.Wait(0.3f);
        EXPECT_TRUE(mesh->IsEnabled()) << "holding the right stick does not show the fence";
        EXPECT_EQ(fade(), 0.0f);
        Picture(player, rig.Position() + side * 2.4f + Vec3(0.0f, 1.5f, 0.0f), "fence.png");
        player.State()[kRight].buttons.Set(Button::Stick, false);
        player.Wait(0.3f);
        EXPECT_FALSE(mesh->IsEnabled()) << "the fence stays after the stick is let go";
    });
    room.ExpectAllWell();
}

/// Two players in the courthouse square, each a client process with the real server: the court's gun on the terrace
/// shoots at each on that player's own client, and a player whom it kills goes into the death realm, which the other
/// does not see, and comes back out of it on respawning.
TEST(TheCourtsGun, ShootsEachPlayerOnTheirOwnClientAndWhomItKillsSeesTheDeathRealmUntilTheRespawn) {
    Room room(2);
    for (const int client : {0, 1}) {
        room.On(client, [](Stage& stage) { stage.Boot("Courthouse_Horde", "fast_path true"); });
        ASSERT_TRUE(room.UntilIn(client, "Courthouse_Horde"));
    }
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 20.0f)) << "the round has not started";
    room.Each([](Stage& stage) {
        const Ref<AutoFire> gun = Scenes::Find<AutoFire>();
        ASSERT_TRUE(gun) << "the level has no gun of its own";
        EXPECT_TRUE(stage.RunUntil([] { return Me()->healthPercent() < 1.0f; }, 30.0f))
            << "the gun has not hit this client's player";
    });
    room.ExpectAllWell();

    const Color deathRealm(0x3c / 255.0f, 0x0a / 255.0f, 0x0e / 255.0f);
    // The first player's gun hits hard; the second's is silenced.
    room.Each([&] {
        const Ref<AutoFire> gun = Scenes::Find<AutoFire>();
        gun->damage = room.Me() == 0 ? 200.0f : 0.0f;
    });
    ASSERT_TRUE(room.Until(0, [] { return Me()->IsDead(); }, 15.0f)) << "the gun did not kill the first player";
    room.On(0, [] { EXPECT_EQ(Me()->LastKilledBy(), "A TURRET") << "something other than the gun killed the player"; });
    room.Run(1.5f);
    room.Each([&](Stage& stage) {
        const Ref<DepthOfField> blur = Scenes::Find<DepthOfField>(Inactive::Include);
        ASSERT_TRUE(blur);
        const Color fog = RenderSettings::Get().fogColor;
        const std::shared_ptr<Material> sky = RenderSettings::Get().sky;
        ASSERT_TRUE(sky) << "the level has no sky";
        if (room.Me() == 0) {
            EXPECT_TRUE(blur->IsEnabled()) << "the dead see the level sharp";
            EXPECT_TRUE(IsNearColor(fog, deathRealm)) << "the fog is not the death realm's: " << fmt::format("{}", fog);
            EXPECT_NEAR(RenderSettings::Get().fogEnd, 14.0f, 0.1f);
            EXPECT_TRUE(IsNearColor(sky->GetColor("_Horizon"), HorizonOf("Sky/DeathRealm")))
                << "the dead see the evening sky";
            EXPECT_EQ(sky->GetFloat("_Stars"), 0.0f);
            EXPECT_GE(SoundRef::Find("ambience/death_realm").Emitter(), 0) << "the dead hear nothing of it";
            Scenes::Find<AutoFire>()->SetEnabled(false);
            if (const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR")) {
                if (Render::IsStarted() || Render::StartOffScreen()) {
                    // Up over the courthouse, where the sky shows above the fog.
                    Player player([&] { stage.Step(); });
                    player.LookAt(Me()->Position() + Vec3(0.0f, 6.0f, 12.0f));
                    player.Wait(0.1f);
                    Render::SaveScreenshot(std::filesystem::path(folder) / "death_realm.png");
                }
            }
        } else {
            EXPECT_FALSE(blur->IsEnabled()) << "another player's death changes this player's view";
            EXPECT_EQ(SoundRef::Find("ambience/death_realm").Emitter(), -1);
            EXPECT_TRUE(IsNearColor(fog, LevelFog())) << fmt::format("{}", fog);
            EXPECT_TRUE(IsNearColor(sky->GetColor("_Horizon"), HorizonOf("Sky/Dusk"))) << "the living see another sky";
        }
    });

    // Both hands closed bring the dead back sooner.
    room.On(0, [](Stage& stage) {
        Player player([&] { stage.Step(); });
        player.Grip(Controller::Left);
        player.Grip(kRight);
        EXPECT_TRUE(player.WaitUntil([] { return !Me()->IsDead(); }, 15.0f)) << "the player did not come back";
        player.Release(Controller::Left);
        player.Release(kRight);
        player.Wait(1.5f);
        EXPECT_FALSE(Scenes::Find<DepthOfField>(Inactive::Include)->IsEnabled());
        EXPECT_TRUE(IsNearColor(RenderSettings::Get().fogColor, LevelFog()))
            << "the fog is not the level's again: " << fmt::format("{}", RenderSettings::Get().fogColor);
        EXPECT_NEAR(RenderSettings::Get().fogEnd, 190.0f, 0.5f);
        ASSERT_TRUE(RenderSettings::Get().sky);
        EXPECT_TRUE(IsNearColor(RenderSettings::Get().sky->GetColor("_Horizon"), HorizonOf("Sky/Dusk")))
            << "the evening sky has not come back";
    });
    room.ExpectAllWell();

    // Now the second player's gun hits hard and the first's is silenced: each client's gun hunts that client's own
    // player, whom the others' guns never touch.
    room.Each([&] { Scenes::Find<AutoFire>()->damage = room.Me() == 1 ? 200.0f : 0.0f; });
    room.On(0, [] { Scenes::Find<AutoFire>()->SetEnabled(true); });
    ASSERT_TRUE(room.Until(1, [] { return Me()->IsDead(); }, 15.0f)) << "the gun did not kill the second player";
    room.On(1, [] { EXPECT_EQ(Me()->LastKilledBy(), "A TURRET") << "something other than the gun killed the player"; });
    room.On(0, [] { EXPECT_FALSE(Me()->IsDead()) << "the second player's gun killed the first"; });
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh
