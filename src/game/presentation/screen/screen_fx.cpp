/*
 * Changes the look of the level when the local player dies or respawns. Image effects and sky
 * switch at once, while the fog moves to its new values over a set time. Fog and sky live in the
 * shared render settings, so the fog found at creation is kept and put back on destruction.
 */
#include "game/presentation/screen/screen_fx.h"

#include "engine/render/components/lighting.h"
#include "engine/scene/tween/tween.h"
#include "game/avatar/avatar_base.h"

namespace qh {
namespace {

void SetAllEnabled(const std::vector<Ref<Component>>& components, bool enabled) {
    for (const Ref<Component>& component : components) {
        if (component) component->SetEnabled(enabled);
    }
}

}  // namespace

void ScreenFX::Describe(Type<ScreenFX>& type) {
    QH_FIELDS(type, normalPostFX, normalSkyBoxMaterial, normalFogColor, normalFogStartDistance, normalFogEndDistance,
              normalBlendTimeSecs, deathRealmPostFX, deathRealmSkyBoxMaterial, deathRealmFogColor,
              deathRealmFogStartDistance, deathRealmFogEndDistance, deathRealmBlendTimeSecs, deathRealmSound);
}

void ScreenFX::HandleOnPlayerDied(Ref<AvatarBase> player, Vec3) {
    // The event is static and carries the avatar concerned, so other players' deaths have to be
    // filtered out.
    if (!player->IsLocalPlayer()) return;
    deathRealmSound.Play();
    EnablePostFX(false);
    BlendFog({deathRealmFogColor, deathRealmFogStartDistance, deathRealmFogEndDistance}, deathRealmBlendTimeSecs);
}

void ScreenFX::HandleOnPlayerRespawned(Ref<AvatarBase> player, bool) {
    if (!player->IsLocalPlayer()) return;
    EnablePostFX(true);
    BlendFog({normalFogColor, normalFogStartDistance, normalFogEndDistance}, normalBlendTimeSecs);
}

void ScreenFX::EnablePostFX(bool normal) {
    SetAllEnabled(normalPostFX, normal);
    SetAllEnabled(deathRealmPostFX, !normal);
    // With only one sky set, a swap could not be undone, so the sky is left alone; the effects
    // above have switched regardless.
    if (!normalSkyBoxMaterial || !deathRealmSkyBoxMaterial) return;
    RenderSettings::Get().sky = normal ? normalSkyBoxMaterial : deathRealmSkyBoxMaterial;
}

void ScreenFX::OnCreate() {
    initialFog = Fog::Current();
    EnablePostFX(true);
}

void ScreenFX::OnEnable() {
    AvatarBase::OnPlayerDied.Subscribe(this, &ScreenFX::HandleOnPlayerDied);
    AvatarBase::OnPlayerRespawned.Subscribe(this, &ScreenFX::HandleOnPlayerRespawned);
}

void ScreenFX::OnDisable() {
    AvatarBase::OnPlayerDied.Unsubscribe(this);
    AvatarBase::OnPlayerRespawned.Unsubscribe(this);
}

void ScreenFX::BlendFog(Fog to, float secs) {
    // Starts from the fog as it is now, so a turn halfway does not jump: if a blend from 30 to 10
    // has reached 20, the way back runs from 20 to 30.
    const auto step = [from = Fog::Current(), to](float t) {
        Fog{Lerp(from.color, to.color, t), Lerp(from.start, to.start, t), Lerp(from.end, to.end, t)}.Apply();
    };
    // Without this an unfinished blend would go on writing the same fog settings as the new one.
    // It cancels by object, not by single tween.
    Tweens::Cancel(GetObject());
    Tweens::Value(GetObject(), 0.0f, 1.0f, secs, {this, step});
}

ScreenFX::Fog ScreenFX::Fog::Current() {
    const RenderSettings& settings = RenderSettings::Get();
    return {settings.fogColor, settings.fogStart, settings.fogEnd};
}

void ScreenFX::Fog::Apply() const {
    RenderSettings& settings = RenderSettings::Get();
    settings.fogColor = color;
    settings.fogStart = start;
    settings.fogEnd = end;
}

}  // namespace qh
