/*
 * Runs a level's clock and gives the scene the look of the hour. The clock moves either in OnFrame
 * or through SampleTimeOfDay, and both end in Apply, which turns the hour into a fraction of the
 * day and evaluates the current mode's gradients and curves there. The results go to lights,
 * render settings, the camera, materials and shader globals, and last to the listeners of the
 * event. OnCreate has to come first, because it finds the lights and materials that the later
 * steps skip when they are null.
 */
#include "game/presentation/light/time_of_day.h"

#include "engine/animation/clip_player.h"
#include "engine/render/components/camera.h"
#include "engine/render/components/lighting.h"
#include "engine/render/components/renderer.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/presentation/light/time_of_day_helpers.h"

namespace qh {
namespace {

constexpr float kFaintestBackdrop = 0.05f;

std::shared_ptr<Material> MaterialIn(Ref<Object> object) {
    const Ref<Renderer> renderer = object ? object->GetComponentInChildren<Renderer>() : nullptr;
    return renderer ? renderer->OwnMaterial() : nullptr;
}

// The object is switched off once the tint's alpha is 0.05 or less, and on again above that. The
// material is held by the caller, so it can still be tinted while its object is off.
void TintOrHide(Ref<Object> object, const std::shared_ptr<Material>& material, Color tint) {
    if (!object || !material) return;
    material->SetColor("_TintColor", tint);
    object->SetActive(tint.a > kFaintestBackdrop);
}

}  // namespace

void TimeOfDay::ModeSettings::Describe(Type<ModeSettings>& type) {
    QH_FIELDS(type, name, ambientLightColor, ambientIntensity, clearColor, playerLightColor, lightProbeTint, worldColor,
              terrainColor, fogColor, fogDensity, fogStart, fogEnd, globalFogColor, nearClipPlane, farClipPlane,
              sunColor, sunIntensity, moonColor, moonIntensity, skyboxUpperColor, skyboxLowerColor, cloudColor,
              cloudDensity, starsColor, horizonColor, waterColor, waterSpecular, waterOpacity, rainColor, uiTextColor,
              uiTextOutlineColor, uiBackgroundColor);
}

void TimeOfDay::ModeSettings::CopyTo(ModeSettings& other) const {
    other.ambientLightColor = ambientLightColor;
    other.clearColor = clearColor;
    other.fogColor = fogColor;
    other.fogDensity = fogDensity;
}

void TimeOfDay::Describe(Type<TimeOfDay>& type) {
    QH_FIELDS(type.Early(),  // ahead of the effects that ask it for the hour
              thePlayerLight, theLightProbes, theSun, theMoon, theSky, theHorizon, theClouds, theWater, starDome,
              starDomeScrollSpeed, realTimeUpdate, autoUpdateLightProbes, dayLengthInMinutes, currentMode,
              modeSettings);
}

Color TimeOfDay::GradientLerp(const Gradient& ga, const Gradient& gb, float t, float blend) {
    // The blend is not clamped, so a value outside 0 to 1 overshoots either end. At t = 1 the
    // blend is ignored.
    return t == 1.0f ? gb.Evaluate(t) : LerpUnclamped(ga.Evaluate(t), gb.Evaluate(t), blend);
}

float TimeOfDay::CurveLerp(const Curve& from, const Curve& to, float t, float blend) {
    // If the curves give 2 and 6 at t, a blend of 0.25 returns 3 and a blend of 1.5 returns 8.
    return t == 1.0f ? to.Evaluate(t) : LerpUnclamped(from.Evaluate(t), to.Evaluate(t), blend);
}

void TimeOfDay::SampleTimeOfDay(float t) {
    // Hours beyond the day are clamped and do not wrap: SetTimeOfDay(30) arrives as 1.25 and
    // becomes 24, not 6. This works whether or not the clock is running.
    currentTimeOfDay = double(Clamp01(t)) * kHoursInDay;
    Apply();
}

void TimeOfDay::OnCreate() {
    thisTimeOfDay = this;
    if (!modeSettings.empty()) modeSettings.front().name = "Default";
    // Both tints stay white until the first Apply that finds settings for the current mode.
    Shader::Globals().Set("_TimeOfDayWorldTint", kWhite);
    Shader::Globals().Set("_TimeOfDayTerrainTint", kWhite);

    // Here and not at the start, because a level's first flow sets the hour before that.
    sun = Luminary::FindIn(theSun);
    moon = Luminary::FindIn(theMoon);
    skyboxMaterial = theSky ? MaterialIn(theSky) : RenderSettings::Get().sky;
    waterMaterial = MaterialIn(theWater);
    horizonMaterial = MaterialIn(theHorizon);
    cloudMaterial = MaterialIn(theClouds);
    starDomeMaterial = MaterialIn(starDome);
}

void TimeOfDay::OnFrame() {
    if (starDomeMaterial && starDomeScrollSpeed > 0.0f) {
        // Comes before the check for a running clock, so the stars drift even while the hour
        // stands still. The hour is part of the offset, so setting the clock also shifts them.
        starDomeMaterial->SetTextureOffset({GetTimeOfDay() + starDomeScrollSpeed * Time::Now(), 0.0f});
    }
    if (!realTimeUpdate) return;
    // Real seconds for one hour of the day. The default of 2 minutes gives 120 / 24 = 5 seconds,
    // and a length of 0 gives 3600, which also avoids dividing by zero below.
    const float hourSecs = dayLengthInMinutes == 0.0f ? 3600.0f : dayLengthInMinutes * 60.0f / kHoursInDay;
    currentTimeOfDay += Time::Delta() / hourSecs;
    // Past midnight the clock restarts at exactly 0 and drops the excess, so 24.002 becomes 0.
    // Exactly 24 is kept and shows the gradients' far end.
    if (currentTimeOfDay > kHoursInDay || currentTimeOfDay < 0.0) currentTimeOfDay = 0.0;
    Apply();
}

void TimeOfDay::Apply() {
    // A mode without settings changes nothing and raises no event. The cast turns a negative value
    // into a huge one, so this check catches that too.
    if (size_t(currentMode) >= modeSettings.size()) return;
    const ModeSettings& mode = modeSettings[size_t(currentMode)];
    const float t = GetTimeOfDay() / kHoursInDay;
    ApplyTints(mode, t);
    ApplyLuminaries(mode, t);
    ApplyAir(mode, t);
    ApplyBackdrop(mode, t);
    // Both colours are stored before the event is raised, so a listener that asks for the current
    // ones gets this sample's. They also serve an interface that appears between samples.
    currentUITextColor = mode.uiTextColor.Evaluate(t);
    currentUIBackgroundColor = mode.uiBackgroundColor.Evaluate(t);
    OnTimeOfDayUpdated.Raise(*this, currentUITextColor, mode.uiTextOutlineColor.Evaluate(t), currentUIBackgroundColor);
}

void TimeOfDay::ApplyTints(const ModeSettings& mode, float t) const {
    if (thePlayerLight) thePlayerLight->color = mode.playerLightColor.Evaluate(t);
    if (theLightProbes) theLightProbes->probeTintColor = mode.lightProbeTint.Evaluate(t);
    Shader::Globals().Set("_TimeOfDayLightProbeTint", mode.lightProbeTint.Evaluate(t));
    Shader::Globals().Set("_TimeOfDayWorldTint", mode.worldColor.Evaluate(t));
    Shader::Globals().Set("_TimeOfDayTerrainTint", mode.terrainColor.Evaluate(t));
}

void TimeOfDay::ApplyLuminaries(const ModeSettings& mode, float t) const {
    sun.Show(t, mode.sunColor.Evaluate(t), mode.sunIntensity.Evaluate(t));
    moon.Show(t, mode.moonColor.Evaluate(t), mode.moonIntensity.Evaluate(t));
    if (!sun.light || !moon.light) return;
    // Compares the alphas that Show has just written, so both calls must come first. With a sun at
    // 0.3 and a moon at 0.6, only the moon's light stays enabled. If either light is missing,
    // neither is switched.
    const bool isDay = sun.light->color.a >= moon.light->color.a;
    sun.light->SetEnabled(isDay);
    moon.light->SetEnabled(!isDay);
}

void TimeOfDay::ApplyAir(const ModeSettings& mode, float t) {
    RenderSettings& settings = RenderSettings::Get();
    settings.SetAmbientLight(mode.ambientLightColor.Evaluate(t));
    settings.ambientIntensity = mode.ambientIntensity.Evaluate(t);
    settings.fogColor = mode.fogColor.Evaluate(t);
    settings.fogDensity = mode.fogDensity.Evaluate(t);
    settings.fogStart = mode.fogStart.Evaluate(t);
    settings.fogEnd = mode.fogEnd.Evaluate(t);

    // The tracker's camera is preferred, and the main one is the fallback. With neither, the
    // ambient light and fog above have still been applied.
    const Ref<Camera> camera = CameraTracker::main() ? CameraTracker::main() : Camera::Main();
    if (!camera) return;
    camera->backgroundColor = mode.clearColor.Evaluate(t);
    camera->nearClip = mode.nearClipPlane.Evaluate(t);
    camera->farClip = mode.farClipPlane.Evaluate(t);
}

void TimeOfDay::ApplyBackdrop(const ModeSettings& mode, float t) const {
    if (skyboxMaterial) skyboxMaterial->SetColor("_Tint", mode.skyboxUpperColor.Evaluate(t));
    // The density replaces the alpha of the cloud colour, so alpha set in that gradient has no
    // effect.
    if (cloudMaterial)
        cloudMaterial->SetColor("_BaseColor", mode.cloudColor.Evaluate(t).WithAlpha(mode.cloudDensity.Evaluate(t)));
    if (waterMaterial) {
        waterMaterial->SetColor(mode.waterColor.Evaluate(t));
        waterMaterial->SetFloat("_Specular", mode.waterSpecular.Evaluate(t));
        waterMaterial->SetFloat("_Opacity", mode.waterOpacity.Evaluate(t));
    }
    TintOrHide(theHorizon, horizonMaterial, mode.horizonColor.Evaluate(t));
    TintOrHide(starDome, starDomeMaterial, mode.starsColor.Evaluate(t));
}

TimeOfDay::Luminary TimeOfDay::Luminary::FindIn(Ref<Object> object) {
    if (!object) return {};
    const std::vector<Ref<Light>> lights = object->GetComponentsInChildren<Light>();
    // Takes the first directional light and passes over other kinds, such as a glow on the same
    // object. The light and the animation are found independently, and either may be null.
    const auto light = std::ranges::find(lights, Light::Kind::Directional, [](Ref<Light> each) { return each->kind; });
    return {light != lights.end() ? *light : nullptr, object->GetComponentInChildren<ClipPlayer>()};
}

void TimeOfDay::Luminary::Show(float t, Color color, float intensity) const {
    if (light) {
        light->color = color;
        light->intensity = intensity;
    }
    // Poses the clip at this moment of the day instead of playing it, so sun and moon follow at
    // once when the clock is set or stopped.
    if (animation && animation->clip) animation->Sample(animation->clip->name, t);
}

}  // namespace qh
