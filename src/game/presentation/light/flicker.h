#pragma once

#include "engine/scene/component.h"

namespace qh {

class Light;

/// Smooth noise over game time, on a line of its own so that no two flames flicker alike.
class FlickerNoise {
public:
    void Reseed();
    /// From 0 to 1.
    float Sample(float speed) const;

private:
    float seed = 0.0f;
};

/// Makes the light on its object flicker.
class DynamicFlicker : public Component {
public:
    static void Describe(Type<DynamicFlicker>& type);

    float minIntensity = 0.25f, maxIntensity = 0.5f;
    float minRange = 45.0f, maxRange = 50.0f;
    float speed = 1.0f;

private:
    void OnStart() override;
    void OnFrame() override;

    Ref<Light> light;
    FlickerNoise noise;
};

/// Makes a whole scene breathe: ambient light, fog and base light follow one noise. It also tells shaders where the
/// local player is.
class DynamicSceneFlicker : public Component {
public:
    static void Describe(Type<DynamicSceneFlicker>& type);

    /// The range that the scene started with.
    float GetDefaultMinFogEnd() const { return defaultMinFogEnd; }
    float GetDefaultMaxFogEnd() const { return defaultMaxFogEnd; }

    bool flickerAmbientLight = true;
    Color minAmbientLight{0.5f, 0.5f, 0.5f}, maxAmbientLight{0.6f, 0.6f, 0.6f};
    bool flickerBaseLight = true;
    float minBaseLight = 0.9f, maxBaseLight = 1.1f;
    bool flickerFogPlane = true;
    float minFogStart = 2.0f, maxFogStart = 2.0f;
    float minFogEnd = 4.0f, maxFogEnd = 5.25f;
    float speed = 1.0f;
    Vec3 lightSourceOffset = kZero;  ///< from the player's feet

private:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    FlickerNoise noise;
    float defaultMinFogEnd = minFogEnd, defaultMaxFogEnd = maxFogEnd;
};

}  // namespace qh
