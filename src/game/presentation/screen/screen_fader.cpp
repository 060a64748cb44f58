/*
 * Darkens camera views by the highest of a set of alpha levels that the faders share. A fade
 * request becomes a routine that steps at the end of each frame and writes the Main level; the
 * camera's render event then paints the highest level over the view and adjusts the flares. The
 * material, the flare strength and the direct-control flag belong to each fader, but faders that
 * run a fade together write the same Main level. Creation has to come before start, which colours
 * the material made there.
 */
#include "game/presentation/screen/screen_fader.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/render/components/camera.h"
#include "engine/render/components/lighting.h"
#include "engine/render/graphics.h"
#include "game/app/game_manager.h"
#include "game/presentation/effects/item_highlight_effect.h"

namespace qh {
namespace {

constexpr float kOpeningDelaySecs = 2.0f;
constexpr float kOpeningFadeSecs = 2.0f;

// MaxOverlays is a count and no slot, so it is refused: with four overlays the valid indexes are 0
// to 3.
bool IsSlot(FadeOverlay overlay) {
    return overlay >= FadeOverlay::Main && overlay < FadeOverlay::MaxOverlays;
}

}  // namespace

void ScreenFader::Describe(Type<ScreenFader>& type) {
    QH_FIELDS(type, fadeColor, fadeShader, delayBeforeFadeIn, fadeOutOnStart, fadeAudioOnStart, autoFadeIn);
}

void ScreenFader::StartFade(Fade inOut, Color, float timeSecs, float delaySecs, bool updateVolume) {
    // Done ahead of the loop, so highlights change even if every fader is skipped.
    ItemHighlightEffect::AllowHighlights(inOut == Fade::In);
    for (const Ref<ScreenFader>& fader : screenFaders) {
        if (!fader->IsEnabled() || !fader->GetObject().IsActive() || fader->isControlledDirectly) continue;
        fader->Begin(inOut, timeSecs, delaySecs, updateVolume);
    }
}

void ScreenFader::DirectFade(Fade inOut, Color, float timeSecs, float delaySecs, bool updateVolume) {
    if (isControlledDirectly) return Begin(inOut, timeSecs, delaySecs, updateVolume);
    Log::Error("[ScreenFader] DirectFade is only used under direct control of the screen fader");
}

void ScreenFader::SetOverride(FadeOverlay fadeOverlay, float alpha) {
    if (IsSlot(fadeOverlay)) alphaLevels[size_t(fadeOverlay)] = alpha;
}

float ScreenFader::GetOverride(FadeOverlay fadeOverlay) {
    return IsSlot(fadeOverlay) ? alphaLevels[size_t(fadeOverlay)] : 0.0f;
}

float ScreenFader::GetMaxAlpha() {
    // Overlays do not add up: Main at 0.3 and GlobalPause at 0.6 give 0.6. The floor matters when
    // all levels are negative, as SetOverride does not clamp.
    return std::max(std::ranges::max(alphaLevels), 0.0f);
}

void ScreenFader::OnCreate() {
    // The levels are static and outlive the faders, so the first fader of a new set clears what
    // the last set left.
    if (screenFaders.empty()) alphaLevels = {};
    screenFaders.push_back(this);
    fadeMaterial = std::make_shared<Material>(fadeShader ? fadeShader : Shader::Find("Transparent/Diffuse"));
    flareStrength = RenderSettings::Get().flareStrength;
    if (!fadeOutOnStart) return;
    if (fadeAudioOnStart) Audio::SetMasterVolume(0.0f);
    RenderSettings::Get().flareStrength = 0.0f;
}

void ScreenFader::OnEnable() {
    if (const Ref<Camera> camera = GetComponent<Camera>()) camera->OnRendered.Subscribe(this, &ScreenFader::Draw);
}

void ScreenFader::OnStart() {
    if (Name().starts_with("CaptureCamera_")) {  // a copy of the player's camera, for mixed-reality capture
        SetEnabled(false);
        // Returning here keeps the copy from starting an opening fade of its own.
        return Destroy(this);
    }
    if (fadeOutOnStart) {
        fadeMaterial->SetColor(fadeColor);
        SetOverride(FadeOverlay::Main, 1.0f);
        flareStrength = 0.0f;
    }
    if (!autoFadeIn) return;
    // Begin fades this fader alone and does not touch highlights, unlike StartFade, so they are
    // allowed by hand.
    ItemHighlightEffect::AllowHighlights(true);
    Begin(Fade::In, kOpeningFadeSecs, kOpeningDelaySecs, true);
}

void ScreenFader::OnDisable() {
    if (const Ref<Camera> camera = GetComponent<Camera>()) camera->OnRendered.Unsubscribe(this);
}

void ScreenFader::OnDestroy() {
    std::erase(screenFaders, this);
}

void ScreenFader::Begin(Fade inOut, float timeSecs, float delaySecs, bool updateVolume) {
    StartRoutine(inOut == Fade::In ? FadeIn(timeSecs, delaySecs, updateVolume) : FadeOut(timeSecs, updateVolume));
}

Routine ScreenFader::FadeIn(float timeSecs, float delaySecs, bool updateVolume) {
    // Read once, before the delay: setting the flag later does not hold back a fade already under
    // way.
    if (disableFadeIn) co_return;
    if (delaySecs > 0.0f) co_await RealSeconds(delaySecs);
    bool disabledLoadingCamera = false;
    for (float elapsed = 0.0f; elapsed < timeSecs;) {
        co_await EndOfFrame();
        elapsed += Time::UnscaledDelta();
        const float light = Clamp01(elapsed / timeSecs);
        // The loading camera goes off once per fade, at the first step that lets light through,
        // and so stays up during the delay.
        if (light > 0.0f && !std::exchange(disabledLoadingCamera, true)) GameManager::EnableLoadingCamera(false);
        SetOverride(FadeOverlay::Main, 1.0f - light);
        // The volume can only rise here: at light 0.25 a volume of 0.6 stays at 0.6.
        if (updateVolume) Audio::SetMasterVolume(std::max(light, Audio::MasterVolume()));
        flareStrength = light;
    }
}

Routine ScreenFader::FadeOut(float timeSecs, bool updateVolume) {
    for (float elapsed = 0.0f; elapsed < timeSecs;) {
        co_await EndOfFrame();
        elapsed += Time::UnscaledDelta();
        // Never brightens a view that is already dark: from a level of 0.4, a one-second fade
        // holds 0.4 for 0.4 seconds and then climbs to 1.
        const float darkness = std::max(GetOverride(FadeOverlay::Main), Clamp01(elapsed / timeSecs));
        SetOverride(FadeOverlay::Main, darkness);
        if (updateVolume) Audio::SetMasterVolume(1.0f - darkness);
        flareStrength = 1.0f - darkness;
    }
}

void ScreenFader::Draw(Camera&) {
    const float alpha = GetMaxAlpha();
    // Comes before the early return so that the flares recover once the view is clear.
    DimFlares(alpha);
    if (alpha <= 0.0f) return;
    fadeMaterial->SetColor(fadeMaterial->GetColor().WithAlpha(alpha));
    Graphics::DrawOverlay(*fadeMaterial);
}

void ScreenFader::DimFlares(float alpha) const {
    float& shown = RenderSettings::Get().flareStrength;
    if (GetOverride(FadeOverlay::VirtualFence) > 0.0f || GetOverride(FadeOverlay::FenceTrigger) > 0.0f) {
        // Flares fade faster than the view: alpha 0.5 leaves 0.35, and from about 0.77 on they are
        // gone.
        shown = std::min(Clamp01(1.0f - 1.3f * alpha), flareStrength);
    } else if (shown != flareStrength) {
        shown = std::min(flareStrength, defaultFlareStrength);
    }
}

}  // namespace qh
