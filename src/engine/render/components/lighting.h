#pragma once

#include "engine/render/assets/material.h"
#include "engine/scene/component.h"

namespace qh {

/// Casts no shadow. Of several directional ones, the brightest is the sun.
class Light : public Component {
public:
    enum class Kind { Directional, Point, Spot };

    static void Describe(Type<Light>& type);
    /// The enabled ones.
    static const std::vector<Light*>& All();

    Kind kind = Kind::Point;
    Color color = kWhite;
    float intensity = 1.0f;
    float range = 10.0f;      ///< metres
    float spotAngle = 30.0f;  ///< degrees, the whole cone
    float flareSize = 0.0f;   ///< metres; the radius of the halo round it

private:
    void OnEnable() override;
    void OnDisable() override;
};

/// Adds ambient light to what moves near it, such as the glow of a room on someone who walks in.
class LightProbe : public Component {
public:
    static void Describe(Type<LightProbe>& type);
    /// What all the enabled probes add at a point.
    static Color Sample(Vec3 position);

    Color color = kGray;
    float range = 5.0f;

private:
    void OnEnable() override;
    void OnDisable() override;
};

/// The ambient light, fog and sky. A scene load brings back the defaults.
struct RenderSettings {
    enum class FogMode { Linear, Exponential };

    static void Describe(Type<RenderSettings>& type);
    static RenderSettings& Get();

    /// Sets the light from above, and from below what the ground throws back of it.
    void SetAmbientLight(Color color) {
        ambientAbove = color;
        ambientBelow = color * Color{0.64f, 0.5f, 0.4f};
    }

    Color ambientAbove = {0.55f, 0.55f, 0.6f};  ///< on what faces up
    Color ambientBelow = {0.3f, 0.28f, 0.28f};
    float ambientIntensity = 1.0f;
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor = kGray;
    float fogStart = 10.0f;  ///< metres
    float fogEnd = 150.0f;
    float fogDensity = 0.01f;
    std::shared_ptr<Material> sky;
    float flareStrength = 1.0f;
    int pixelLightCount = 1;  ///< only stored: the back end lights as many for each pixel as it can afford
};

/// Gives a scene its render settings, before the game's components are created.
class Atmosphere : public Component {
public:
    static void Describe(Type<Atmosphere>& type) { QH_FIELDS(type.Early(Priority::Engine), settings); }

    RenderSettings settings;

private:
    void OnCreate() override { RenderSettings::Get() = settings; }
};

}  // namespace qh
