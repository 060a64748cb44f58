#pragma once

#include "engine/base/math/curve.h"
#include "engine/scene/component.h"

namespace qh {

class ClipPlayer;
class Light;
class Material;
class TimeOfDayProbes;

enum class TimeOfDayMode { Default, Alternate };

/// A level's day: a clock from 0 to 24 hours, and the light, fog and sky of each hour. Whatever is not set is skipped.
class TimeOfDay : public Component {
public:
    /// Each gradient and curve runs from 0 at midnight to 1 at the next.
    struct ModeSettings {
        static void Describe(Type<ModeSettings>& type);

        /// Gives the other this one's ambient, clear and fog colours and its fog density.
        void CopyTo(ModeSettings& other) const;

        std::string name;
        Gradient ambientLightColor;
        Curve ambientIntensity{{{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 0.0f}}};
        Gradient clearColor;
        Gradient playerLightColor;
        Gradient lightProbeTint, worldColor, terrainColor;
        Gradient fogColor;
        Curve fogDensity = Curve::Constant(0.0f, 1.0f, 1.0f);
        Curve fogStart = Curve::Constant(0.0f, 1.0f, 250.0f);
        Curve fogEnd = Curve::Constant(0.0f, 1.0f, 1000.0f);
        Gradient globalFogColor;  ///< kept with the scene, not shown
        Curve nearClipPlane = Curve::Constant(0.0f, 1.0f, 10.0f);
        Curve farClipPlane = Curve::Constant(0.0f, 1.0f, 1200.0f);
        /// Of sun and moon, the one whose colour has more alpha shines; the sun on a tie.
        Gradient sunColor, moonColor;
        Curve sunIntensity{{{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 0.0f}}};
        Curve moonIntensity{{{0.0f, 0.5f}, {0.5f, 0.0f}, {1.0f, 0.5f}}};
        Gradient skyboxUpperColor;
        Gradient skyboxLowerColor;  ///< kept with the scene, not shown
        Gradient cloudColor;
        Curve cloudDensity = Curve::Constant(0.0f, 1.0f, 0.0f);
        Gradient starsColor, horizonColor;  ///< their objects are hidden while these are nearly clear
        Gradient waterColor;
        Curve waterSpecular = Curve::Constant(0.0f, 1.0f, 5.5f);
        Curve waterOpacity = Curve::Constant(0.0f, 1.0f, 0.2f);
        Curve rainColor{
            {{0.0f, 6.0f}, {0.15f, 0.8f}, {0.85f, 0.8f}, {1.0f, 6.0f}}};  ///< kept with the scene, not shown
        Gradient uiTextColor, uiTextOutlineColor, uiBackgroundColor;
    };

    static void Describe(Type<TimeOfDay>& type);

    /// The one that was created last.
    static Ref<TimeOfDay> Instance() { return thisTimeOfDay; }
    static Color CurrentUITextColor() { return thisTimeOfDay ? thisTimeOfDay->currentUITextColor : kWhite; }
    static Color CurrentUIBackgroundColor() { return thisTimeOfDay ? thisTimeOfDay->currentUIBackgroundColor : kBlack; }

    /// The first at `t`, blended towards the second at `t`; at the day's very end, the second alone.
    static Color GradientLerp(const Gradient& ga, const Gradient& gb, float t, float blend);
    static float CurveLerp(const Curve& from, const Curve& to, float t, float blend);

    float GetTimeOfDay() const { return float(currentTimeOfDay); }
    void SetTimeOfDay(float timeInHours) { SampleTimeOfDay(timeInHours / kHoursInDay); }
    /// Sets the clock to this fraction of the day, and gives the scene its look.
    void SampleTimeOfDay(float t);
    void SetLengthOfDay(float timeInMinutes) { dayLengthInMinutes = timeInMinutes; }
    void EnableUpdates(bool enable) { realTimeUpdate = enable; }

    static constexpr float kHoursInDay = 24.0f;

    /// After each sample, with the interface's text, outline and background colours.
    static inline Event<TimeOfDay&, Color, Color, Color> OnTimeOfDayUpdated;

    Ref<Light> thePlayerLight;
    Ref<TimeOfDayProbes> theLightProbes;
    /// Each holds a directional light, and a ClipPlayer whose clip is its way through one day.
    Ref<Object> theSun, theMoon;
    /// Each holds a renderer. Without `theSky`, the sky of the render settings is tinted.
    Ref<Object> theSky, theHorizon, theClouds, theWater, starDome;
    float starDomeScrollSpeed = 0.06f;  ///< textures a second
    bool realTimeUpdate = true;         ///< whether the clock runs
    bool autoUpdateLightProbes = true;  ///< kept with the scene; probes are rebuilt only on request
    float dayLengthInMinutes = 2.0f;    ///< 0 for a real day
    TimeOfDayMode currentMode = TimeOfDayMode::Default;
    std::vector<ModeSettings> modeSettings = std::vector<ModeSettings>(1);

private:
    /// The sun or the moon.
    struct Luminary {
        static Luminary FindIn(Ref<Object> object);
        void Show(float t, Color color, float intensity) const;

        Ref<Light> light;
        Ref<ClipPlayer> animation;
    };

    void OnCreate() override;
    void OnFrame() override;

    void Apply();
    void ApplyTints(const ModeSettings& mode, float t) const;
    void ApplyLuminaries(const ModeSettings& mode, float t) const;
    static void ApplyAir(const ModeSettings& mode, float t);
    void ApplyBackdrop(const ModeSettings& mode, float t) const;

    static inline Ref<TimeOfDay> thisTimeOfDay;

    double currentTimeOfDay = 0.0;  ///< hours; in a float, a frame of a real day would be mostly rounding
    Color currentUITextColor = kWhite;
    Color currentUIBackgroundColor = kBlack;
    Luminary sun, moon;
    std::shared_ptr<Material> skyboxMaterial, horizonMaterial, cloudMaterial, waterMaterial, starDomeMaterial;
};

}  // namespace qh
