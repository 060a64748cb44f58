/*
 * Turns smooth noise into flickering light. Each component picks its noise line in OnStart, then
 * takes one sample a frame and blends all its ranges by that same level, so its values rise and
 * fall together. The scene's flicker writes to render settings and shader globals shared by the
 * whole scene.
 */
#include "game/presentation/light/flicker.h"

#include "engine/base/math/noise.h"
#include "engine/base/math/random.h"
#include "engine/render/components/lighting.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/presentation/light/dynamic_lighting.h"

namespace qh {
namespace {

/// A flicker is for the eye alone, so it draws from a generator of its own: a lamp in a level would otherwise move on
/// the shared one, which the rules draw from alike on every client.
RandomGenerator& FlickerSeeds() {
    // The fixed seed gives the same series of numbers on each run, handed out in the order in
    // which flames ask.
    static RandomGenerator seeds(0xF11C);
    return seeds;
}

}  // namespace

void FlickerNoise::Reseed() {
    seed = float(FlickerSeeds().Range(0, 65535));
}

float FlickerNoise::Sample(float speed) const {
    return PerlinNoise(seed, Time::Now() * speed);
}

void DynamicFlicker::Describe(Type<DynamicFlicker>& type) {
    QH_FIELDS(type, minIntensity, maxIntensity, minRange, maxRange, speed);
}

void DynamicFlicker::OnStart() {
    light = GetComponent<Light>();
    noise.Reseed();
}

void DynamicFlicker::OnFrame() {
    if (!light) return;
    // One sample serves both values. With the default ranges, a level of 0.5 gives intensity 0.375
    // and range 47.5.
    const float level = noise.Sample(speed);
    light->intensity = Lerp(minIntensity, maxIntensity, level);
    light->range = Lerp(minRange, maxRange, level);
}

void DynamicSceneFlicker::Describe(Type<DynamicSceneFlicker>& type) {
    QH_FIELDS(type, flickerAmbientLight, minAmbientLight, maxAmbientLight, flickerBaseLight, minBaseLight, maxBaseLight,
              flickerFogPlane, minFogStart, maxFogStart, minFogEnd, maxFogEnd, speed, lightSourceOffset);
}

void DynamicSceneFlicker::OnStart() {
    noise.Reseed();
    // Taken before the first frame, so the starting range can still be read after something
    // changes minFogEnd or maxFogEnd.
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
    // Without a player nothing is written, and shaders keep the last position.
    if (player) Shader::Globals().Set("_PlayerPosition", Vec4(player->Position() + lightSourceOffset, 0.0f));
}

void DynamicSceneFlicker::OnDestroy() {
    // Restored only if this component was the one changing it.
    if (flickerBaseLight) DynamicLighting::RestoreBaseLight();
}

}  // namespace qh
