#pragma once

#include "engine/base/math/curve.h"
#include "game/core/lists/fast_list.h"
#include "game/presentation/light/flicker.h"

namespace qh {

class ILightSource;

/// Hands the few lamps and torches that matter most to the lit surface shaders, which light the level with them.
class DynamicLighting : public Component {
public:
    enum class Importance { Off = -1, NotImportant, Important, Player };

    static void Describe(Type<DynamicLighting>& type);

    /// Both do nothing in a scene without a manager.
    static void RegisterLightSource(Ref<ILightSource> ls);
    static void UnRegisterLightSource(Ref<ILightSource> ls);
    /// Back to the full light of a level without torchlight.
    static void RestoreBaseLight();

    int maxLights = kSlots;  ///< and never more
    float baseLight = 0.0f;
    Curve lightFalloffCurve{{{0.0f, 0.0f}, {1.0f, 1.0f}}};  ///< from the edge of a light to its middle
    bool debugMode = false;                                 ///< follows changes to the curve

private:
    static constexpr int kSlots = 10;

    void OnCreate() override;
    void OnStart() override { UploadFalloff(); }
    void OnFrame() override;
    void OnDestroy() override;

    void SortSources();
    void UploadLights() const;
    void UploadFalloff() const;

    static inline Ref<DynamicLighting> dynamicLightingManager;

    FastList<Ref<ILightSource>> lightSources;
};

/// A light for DynamicLighting. It must also be Tracked.
class ILightSource {
public:
    virtual ~ILightSource() = default;

    virtual Vec3 GetLightPosition() const = 0;
    /// Metres, in this frame.
    virtual float GetLightRadius() const = 0;
    virtual Object& GetGameObject() const = 0;
    virtual DynamicLighting::Importance GetImportance() const = 0;
};

/// A flickering lamp. Whatever enters its trigger switches it over.
class LightSource : public Component, public ILightSource {
public:
    static void Describe(Type<LightSource>& type);

    Vec3 GetLightPosition() const override { return Position(); }
    float GetLightRadius() const override { return Lerp(lightRadius.x, lightRadius.y, noise.Sample(flickerSpeed)); }
    Object& GetGameObject() const override { return GetObject(); }
    DynamicLighting::Importance GetImportance() const override { return importance; }

    void OnTriggerEnter(Collider& other) override;

    DynamicLighting::Importance importance = DynamicLighting::Importance::NotImportant;
    Vec2 lightRadius{1.0f, 1.2f};  ///< the least and the most, in metres
    float flickerSpeed = 2.0f;
    bool startOn = true;

private:
    void OnCreate() override;
    void OnEnable() override { RegisterIfOn(); }
    void OnStart() override { RegisterIfOn(); }
    void OnDisable() override { DynamicLighting::UnRegisterLightSource(this); }

    void RegisterIfOn();

    FlickerNoise noise;
    bool isOn = false;
};

}  // namespace qh
