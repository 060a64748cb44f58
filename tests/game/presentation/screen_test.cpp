/*
 * Checks what the player sees and hears while the screen fades, flashes, shows damage, darkens at
 * its edges or enters the death realm. The scene is rendered off screen and single pixels are read
 * back, with the master volume and the render settings beside them. Several tests use a rig before
 * a white void, so that an overlay shows as a loss of brightness or of the green channel. Effects
 * are started through static calls or avatar events, then the stage is run for a set time before a
 * sample is taken.
 */
#include "engine/audio/audio.h"
#include "engine/render/components/lighting.h"
#include "engine/render/effects/image_effects.h"
#include "engine/render/render.h"
#include "game/app/game_manager.h"
#include "game/presentation/screen/screen_fader.h"
#include "game/presentation/screen/screen_flash.h"
#include "game/presentation/screen/screen_fx.h"
#include "support/hands.h"
#include "support/stage.h"

namespace qh {
namespace {

class Screen : public testing::Test {
protected:
    // A fatal failure here keeps the test's body from running, so no test reads pixels without a
    // renderer. TearDown comes before the fixture's members are destroyed, so rendering stops
    // while the stage still exists.
    void SetUp() override { ASSERT_TRUE(Render::StartOffScreen()); }
    void TearDown() override { Render::Stop(); }

    /// The player's rig before a white void, after its opening fade: without the evening sky that it brings.
    ScreenFader& AddRig() {
        auto& fader = stage.Add<ScreenFader>(R"({"template": "Player/DefaultPlayerCamera", "overrides": {
            "TrackingSpace/CenterEyeAnchor": {"ScreenFX": {"normalSkyBoxMaterial": null, "deathRealmSkyBoxMaterial": null}}}})");
        fader.GetComponent<Camera>()->backgroundColor = kWhite;
        // The opening fade holds black at 1.9 s and is over by 4.1 s. A shorter run would leave
        // its black in the samples that follow.
        stage.Run(4.1f);
        return fader;
    }

    // A new picture is captured at each call, so a sample shows a change of state even when the
    // stage has not stepped since.
    static Color Middle() { return Render::Capture(64, 36).GetPixel(32, 18); }
    static Color Corner() { return Render::Capture(64, 36).GetPixel(0, 0); }

    Stage stage;
};

TEST_F(Screen, ASceneStartsBlackAndSilentAndClears) {
    stage.Load("townhub");
    stage.Run(1.9f);
    EXPECT_EQ(Middle(), kBlack);
    EXPECT_EQ(Audio::MasterVolume(), 0.0f);
    stage.Run(2.2f);
    EXPECT_GT(Middle().r, 0.1f);
    EXPECT_EQ(Audio::MasterVolume(), 1.0f);

    GameManager::LoadLevel("townhub");
    stage.Run(1.5f);
    EXPECT_TRUE(GameManager::IsLoadingCameraEnabled());
    EXPECT_GT(Render::Capture(64, 36).GetPixel(32, 20).r, 0.3f) << "the star shows over the fade";
    stage.Run(1.0f);
    EXPECT_FALSE(GameManager::IsLoadingCameraEnabled());
}

TEST_F(Screen, FadesRunOnRealTimeInTheFadersColour) {
    AddRig();
    Time::SetScale(0.0f);
    ScreenFader::StartFade(Fade::Out, kRed, 1.0f);
    // With the time scale at zero only real time can move the fade. At 72 steps a second, 54 steps
    // are 0.75 s of a 1 s fade, which leaves 0.25 of the white. The red that was asked for does
    // not show: over white it would have kept the red channel at 1.
    stage.Step(54);
    EXPECT_NEAR(Middle().r, 0.25f, 0.03f);
    EXPECT_NEAR(Audio::MasterVolume(), 0.25f, 0.03f);
    EXPECT_NEAR(RenderSettings::Get().flareStrength, 0.25f, 0.03f);
    // 20 more steps make 74, past the 72 that the fade needs, so the screen is fully dark for the
    // next part.
    stage.Step(20);

    // Neither a fade-in of zero length nor one started while fade-ins are disabled may clear the
    // screen. The 20 steps, about 0.28 s, would have been enough for the 0.1 s fade to finish.
    ScreenFader::StartFade(Fade::In, kBlack, 0.0f);
    ScreenFader::disableFadeIn = true;
    ScreenFader::StartFade(Fade::In, kBlack, 0.1f);
    ScreenFader::disableFadeIn = false;
    stage.Step(20);
    EXPECT_EQ(Middle(), kBlack);

    Audio::SetMasterVolume(0.8f);
    ScreenFader::StartFade(Fade::In, kBlack, 1.0f, 0.5f);
    stage.Step(72);
    EXPECT_NEAR(ScreenFader::GetMaxAlpha(), 0.5f, 0.03f);
    EXPECT_EQ(Audio::MasterVolume(), 0.8f);
}

TEST_F(Screen, TheStrongestOverlayShowsAndDirectControlIsApart) {
    ScreenFader& fader = AddRig();
    ScreenFader::SetOverride(FadeOverlay::VirtualFence, 0.5f);
    // MaxOverlays is no overlay of its own: its full 1.0 is ignored, and the fence's 0.5 still
    // leaves half of the white.
    ScreenFader::SetOverride(FadeOverlay::MaxOverlays, 1.0f);
    EXPECT_NEAR(Middle().g, 0.5f, 0.01f);
    EXPECT_NEAR(RenderSettings::Get().flareStrength, 0.35f, 1e-4f);

    // Asked for before direct control is taken, this fade must not raise the Main overlay, and
    // neither must the ordinary fade started under direct control. The 0.2 s run is twice the
    // length of either. The same DirectFade does blacken the screen once control is held.
    fader.DirectFade(Fade::Out, kBlack, 0.1f);
    fader.SetDirectControl(true);
    ScreenFader::StartFade(Fade::Out, kBlack, 0.1f);
    stage.Run(0.2f);
    EXPECT_EQ(ScreenFader::GetOverride(FadeOverlay::Main), 0.0f);
    fader.DirectFade(Fade::Out, kBlack, 0.1f);
    stage.Run(0.2f);
    EXPECT_EQ(Middle(), kBlack);
    // A disabled fader draws nothing, though the fence's override of 0.5 was never taken back.
    fader.SetEnabled(false);
    EXPECT_EQ(Middle(), kWhite);
}

TEST_F(Screen, AFaderOnAMixedRealityCaptureCameraRemovesItself) {
    const Object& capture = stage.Add(R"({"name": "CaptureCamera_0", "Camera": {}, "ScreenFader": {}})");
    // This name contains the other one whole, so a search for the word anywhere in the name would
    // wrongly remove this fader too.
    const Object& mine = stage.Add(R"({"name": "MyCaptureCamera_0", "Camera": {}, "ScreenFader": {}})");
    stage.Step();
    EXPECT_FALSE(capture.GetComponent<ScreenFader>());
    EXPECT_TRUE(mine.GetComponent<ScreenFader>());
}

TEST_F(Screen, AFlashRisesAndFalls) {
    AddRig();
    GameManager::FlashScreen(kRed.WithAlpha(0.5f), 1.0f);
    // Samples are 0.25 s apart, from 0 to 1 s. The flash starts at the colour's own alpha of 0.5,
    // is opaque at half time and then falls to nothing. At 0.25 s alpha is 0.75, which leaves 0.25
    // of the white's green.
    for (const float green : {0.5f, 0.25f, 0.0f, 0.5f, 1.0f}) {
        EXPECT_NEAR(Middle().g, green, 0.07f);
        stage.Run(0.25f);
    }
}

TEST_F(Screen, TheDamageOverlayFollowsHealthUntilItIsFull) {
    Object& eye = AddRig().GetObject();
    AvatarPlayer& player = SpawnLocalPlayer(stage);
    // Without regeneration, health changes only where the test sets it.
    player.healthRegenPerSecond = 0.0f;
    const auto wound = [&] {
        player.health = 70;
        AvatarBase::OnShowDamageFX.Raise(player, DamageParams());
        stage.Run(0.3f);
        return Corner().g;
    };
    const float grazed = wound();
    EXPECT_LT(grazed, 0.7f);
    EXPECT_GT(Middle().g, 0.95f);
    // No new damage event is raised here: the overlay has to read the lower health by itself and
    // darken the corner further.
    player.health = 5;
    stage.Step();
    EXPECT_LT(Corner().g, grazed - 0.2f);
    player.health = 100;
    stage.Step();
    EXPECT_EQ(Corner(), kWhite);

    wound();
    // Health fills up while the eye is inactive, so the overlay cannot watch it happen and must
    // notice on its return.
    eye.SetActive(false);
    player.health = 100;
    eye.SetActive(true);
    stage.Step();
    EXPECT_EQ(Corner(), kWhite) << "a switch of cameras must not leave it on for ever";
}

TEST_F(Screen, TheVignetteNeedsItsSwitch) {
    AddRig();
    AvatarBase::OnShowVignette.Raise(true, 0.8f);
    EXPECT_EQ(Corner(), kBlack);
    EXPECT_EQ(Middle(), kWhite);
    // The scale multiplies the strength: 0.8 times 0.01 is 0.008, too weak to reach the corner.
    // The forced strength below ignores the scale, and the switch overrides both.
    ScreenFlash::vignetteStrengthScale = 0.01f;
    EXPECT_EQ(Corner(), kWhite);
    ScreenFlash::forceVignetteStrength = 0.8f;
    EXPECT_EQ(Corner(), kBlack);
    ScreenFlash::vignetteEnabled = false;
    EXPECT_EQ(Corner(), kWhite);
}

TEST_F(Screen, TheDeathRealmIsTheLocalPlayers) {
    Object& realm = stage.Add(R"({"Atmosphere": {"settings": {"fogStart": 90}},
                                  "ScreenFX": {"deathRealmPostFX": ["#grade"]}, "DepthOfField#grade": {}})");
    // The effect is held as a plain Component, since only its enabled state is of interest. It
    // starts disabled, and a stranger's death leaves it so.
    const Ref<Component> effect = realm.GetComponent<DepthOfField>();
    const RenderSettings& settings = RenderSettings::Get();
    AvatarPlayer& player = SpawnLocalPlayer(stage);
    AvatarBase::OnPlayerDied.Raise(AddStranger(), kZero);
    EXPECT_FALSE(effect->IsEnabled());

    AvatarBase::OnPlayerDied.Raise(player, kZero);
    stage.Run(0.5f);
    EXPECT_TRUE(effect->IsEnabled());
    EXPECT_NEAR(settings.fogStart, 50.0f, 2.0f);

    AvatarBase::OnPlayerRespawned.Raise(player, true);
    stage.Run(0.5f);
    EXPECT_FALSE(effect->IsEnabled());
    EXPECT_NEAR(settings.fogStart, 40.0f, 2.0f);
    // Half a second after the respawn the fog is still near 40. Destroying the realm restores the
    // 90 of its Atmosphere at once, with no step between.
    DestroyImmediate(realm);
    EXPECT_EQ(settings.fogStart, 90.0f);
}

}  // namespace
}  // namespace qh
