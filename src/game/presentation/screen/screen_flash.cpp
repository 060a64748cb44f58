/*
 * Paints up to three layers over the view each time the camera on its object has rendered: flash,
 * then damage, then vignette. Static events from the game manager and the avatars set flags and
 * start tweens or a routine that move the alpha, and the render event draws the layers whose flags
 * are set. Flash and damage use copies made at creation, so their changing alpha is not written to
 * the assigned materials; the vignette's strength goes straight into its assigned material.
 */
#include "game/presentation/screen/screen_flash.h"

#include "engine/render/components/camera.h"
#include "engine/render/graphics.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"

namespace qh {
namespace {

constexpr float kDamageRiseSecs = 0.2f;
constexpr float kFaintestVignette = 0.01f;

void SetAlpha(Material& material, float alpha) {
    material.SetColor(material.GetColor().WithAlpha(Clamp01(alpha)));
}

}  // namespace

void ScreenFlash::Describe(Type<ScreenFlash>& type) {
    QH_FIELDS(type, flashTime, screenFlashMaterial, damageMaterial, vignetteMaterial, damageHudAlpha);
}

void ScreenFlash::HandleOnFlashScreen(Color color, float durationSecs) {
    if (!screenFlashMat) return;
    screenFlashing = true;
    screenFlashMat->SetColor(color);
    const float half = durationSecs * 0.5f;
    // Runs when the rise completes, so TweenAlpha takes the alpha reached by then as its starting
    // point. The flag falls only after the second half, which keeps the flash drawn throughout.
    const auto fall = [this, half] {
        TweenAlpha(screenFlashMat, 0.0f, half).OnComplete({this, [this] { screenFlashing = false; }});
    };
    TweenAlpha(screenFlashMat, 1.0f, half).OnComplete({this, fall});
}

void ScreenFlash::HandleOnShowDamageFX(Ref<AvatarPlayer> player, const DamageParams&) {
    // A further hit while the overlay shows needs no new tween, because FollowHealth reads the
    // health anew each frame. During the rise the target stays at the health of the first hit.
    if (!damageMat || damageFlashing || !player) return;
    damageFlashing = true;
    StopRoutines();
    TweenAlpha(damageMat, DamageAlpha(player->healthPercent()), kDamageRiseSecs)
        .OnComplete({this, [this, player] { StartRoutine(FollowHealth(player)); }});
}

void ScreenFlash::HandleOnEnableVignette(bool enable, float strength) {
    vignetteEnabled = enable;
    vignetteStrength = strength;
}

void ScreenFlash::OnCreate() {
    if (screenFlashMaterial) screenFlashMat = screenFlashMaterial->Copy();
    if (damageMaterial) damageMat = damageMaterial->Copy();
    if (!screenFlashMaterial) Log::Error("[ScreenFlash] missing screen flash material!");
    if (!damageMaterial) Log::Error("[ScreenFlash] missing damage material!");
    if (!vignetteMaterial) Log::Error("[ScreenFlash] missing vignette material!");

    transposedQuad.AddQuad({kZero, kUp, kUp + kRight, kRight});
    for (Vec2& uv : transposedQuad.uvs) std::swap(uv.x, uv.y);
    transposedQuad.Changed();
}

void ScreenFlash::OnEnable() {
    GameManager::OnFlashScreen.Subscribe(this, &ScreenFlash::HandleOnFlashScreen);
    AvatarBase::OnShowDamageFX.Subscribe(this, &ScreenFlash::HandleOnShowDamageFX);
    AvatarBase::OnShowVignette.Subscribe(this, &ScreenFlash::HandleOnEnableVignette);
    if (const Ref<Camera> camera = GetComponent<Camera>()) camera->OnRendered.Subscribe(this, &ScreenFlash::Draw);
}

void ScreenFlash::OnDisable() {
    GameManager::OnFlashScreen.Unsubscribe(this);
    AvatarBase::OnShowDamageFX.Unsubscribe(this);
    AvatarBase::OnShowVignette.Unsubscribe(this);
    if (const Ref<Camera> camera = GetComponent<Camera>()) camera->OnRendered.Unsubscribe(this);
    // Deactivation ends the routine that would take the overlay away.
    if (!GetObject().IsActive()) damageFlashing = false;
}

Tween ScreenFlash::TweenAlpha(const std::shared_ptr<Material>& material, float to, float secs) {
    // The step holds its own shared pointer, so the material lives as long as the tween does.
    const auto step = [material](float alpha) { SetAlpha(*material, alpha); };
    return Tweens::Value(GetObject(), material->GetColor().a, to, secs, {this, step}).SetEase(Ease::easeInOutQuad);
}

float ScreenFlash::DamageAlpha(float healthPercent) const {
    // The health is a share from 0 to 1, turned into the share that is missing. With the default
    // curve full health gives 0.3 and none gives 1.
    return Clamp01(damageHudAlpha.Evaluate(Clamp01(1.0f - healthPercent)));
}

Routine ScreenFlash::FollowHealth(Ref<AvatarPlayer> player) {
    // Also ends when the player is gone. Clearing the flag afterwards hides the overlay and lets
    // the next hit start again.
    while (player && player->healthPercent() < 1.0f) {
        SetAlpha(*damageMat, DamageAlpha(player->healthPercent()));
        co_await NextFrame();
    }
    damageFlashing = false;
}

void ScreenFlash::Draw(Camera&) {
    // No null check is needed for these two materials: their flags are set only after the handlers
    // have found the material present.
    if (screenFlashing) Graphics::DrawOverlay(transposedQuad, *screenFlashMat);
    if (damageFlashing) Graphics::DrawOverlay(transposedQuad, *damageMat);
    if (vignetteEnabled && vignetteMaterial) DrawVignette();
}

void ScreenFlash::DrawVignette() {
    static const PropertyId kStrength = "_AV";
    // A forced strength replaces the product and is not scaled. Otherwise a strength of 0.8 at a
    // scale of 0.5 shows as 0.4.
    const float strength =
        forceVignetteStrength > 0.0f ? forceVignetteStrength : vignetteStrength * vignetteStrengthScale;
    if (strength <= kFaintestVignette) return;
    vignetteMaterial->SetFloat(kStrength, strength);
    Graphics::DrawOverlay(*vignetteMaterial);
}

}  // namespace qh
