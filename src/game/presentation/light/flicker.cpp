#include "game/presentation/light/flicker.h"

#include "engine/base/noise.h"
#include "engine/base/random.h"
#include "engine/render/lighting.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"

namespace qh {

void FlickerNoise::Reseed() {
    seed = float(Random::Range(0, 65535));
}

float FlickerNoise::Sample(float speed) const {
    return PerlinNoise(seed, Time::Now() * speed);
}

void DynamicFlicker::Describe(Type<DynamicFlicker>& type) {
    type.Field("minIntensity", &DynamicFlicker::minIntensity)
        .Field("maxIntensity", &DynamicFlicker::maxIntensity)
        .Field("minRange", &DynamicFlicker::minRange)
        .Field("maxRange", &DynamicFlicker::maxRange)
        .Field("speed", &DynamicFlicker::speed);
}

void DynamicFlicker::OnStart() {
    light = GetComponent<Light>();
    noise.Reseed();
}

void DynamicFlicker::OnFrame() {
    if (!light) return;
    const float level = noise.Sample(speed);
    light->intensity = Lerp(minIntensity, maxIntensity, level);
    light->range = Lerp(minRange, maxRange, level);
}

void DynamicSceneFlicker::Describe(Type<DynamicSceneFlicker>& type) {
    type.Field("flickerAmbientLight", &DynamicSceneFlicker::flickerAmbientLight)
        .Field("minAmbientLight", &DynamicSceneFlicker::minAmbientLight)
        .Field("maxAmbientLight", &DynamicSceneFlicker::maxAmbientLight)
        .Field("flickerBaseLight", &DynamicSceneFlicker::flickerBaseLight)
        .Field("minBaseLight", &DynamicSceneFlicker::minBaseLight)
        .Field("maxBaseLight", &DynamicSceneFlicker::maxBaseLight)
        .Field("flickerFogPlane", &DynamicSceneFlicker::flickerFogPlane)
        .Field("minFogStart", &DynamicSceneFlicker::minFogStart)
        .Field("maxFogStart", &DynamicSceneFlicker::maxFogStart)
        .Field("minFogEnd", &DynamicSceneFlicker::minFogEnd)
        .Field("maxFogEnd", &DynamicSceneFlicker::maxFogEnd)
        .Field("speed", &DynamicSceneFlicker::speed)
        .Field("lightSourceOffset", &DynamicSceneFlicker::lightSourceOffset);
}

void DynamicSceneFlicker::OnStart() {
    noise.Reseed();
    defaultMinFogEnd = minFogEnd;
    defaultMaxFogEnd = maxFogEnd;
    RenderSettings::Get().fog = true;
}

void DynamicSceneFlicker::OnFrame() {
    const float level = noise.Sample(speed);
    RenderSettings& settings = RenderSettings::Get();
    if (flickerAmbientLight) settings.SetAmbientLight(Lerp(minAmbientLight, maxAmbientLight, level));
    if (flickerFogPlane) {
        settings.fogStart = Lerp(minFogStart, maxFogStart, level);
        settings.fogEnd = Lerp(minFogEnd, maxFogEnd, level);
    }
    if (flickerBaseLight) Shader::Globals().Set("_BaseLight", Lerp(minBaseLight, maxBaseLight, level));

    const Ref<AvatarPlayer> player = GameManager::Instance() ? AvatarPlayer::GetLocalAvatar() : nullptr;
    if (player) Shader::Globals().Set("_PlayerPosition", Vec4(player->Position() + lightSourceOffset, 0.0f));
}

}  // namespace qh
