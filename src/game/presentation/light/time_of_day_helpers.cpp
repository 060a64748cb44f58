/*
 * Makes parts of a scene follow the clock in two independent ways. One component gathers
 * components from its object's hierarchy once, at creation, then samples its curve at each
 * time-of-day update and switches the whole set together. The other recolours the light probes in
 * one pass, from a tint plus either a probe's present colour or an estimate summed over a list of
 * lights.
 */
#include "game/presentation/light/time_of_day_helpers.h"

#include "engine/animation/clip_player.h"
#include "engine/audio/ambience_emitter.h"
#include "engine/render/components/lighting.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "engine/render/effects/particle_system.h"
#include "engine/scene/loading/scenes.h"
#include "game/presentation/light/time_of_day.h"

namespace qh {
namespace {

// A probe knows no directions, so it takes the mean of a light over all that a surface can face.
constexpr float kMeanShare = 0.25f;

float IntensityAt(const Light& light, Vec3 position) {
    if (light.kind == Light::Kind::Directional) return light.intensity;
    if (light.kind != Light::Kind::Point || light.range <= 0.0f) return 0.0f;
    // Full intensity at the light, half at a fifth of the range and 1/26 at the range itself. With
    // intensity 2, range 10 and distance 2, 25 * 4 / 100 is 1, so the result is 1.
    return light.intensity / (1.0f + 25.0f * SqrDistance(position, light.Position()) / Square(light.range));
}

}  // namespace

void TimeOfDayFX::Describe(Type<TimeOfDayFX>& type) {
    QH_FIELDS(type, activated);
}

void TimeOfDayFX::SampleTimeOfDay(bool forced) {
    const Ref<TimeOfDay> day = TimeOfDay::Instance();
    if (!day) return;
    const bool on = activated.Evaluate(day->GetTimeOfDay() / TimeOfDay::kHoursInDay) > 0.0f;
    // The new state is stored before the test, so a forced call leaves it right for the next
    // update. Creation forces one because the flag starts false, and a first result of off would
    // otherwise switch nothing.
    if (std::exchange(isActivated, on) == on && !forced) return;
    for (const Ref<ParticleSystem>& particles : particleSystems) {
        if (particles) particles->emissionEnabled = on;
    }
    for (const Ref<Component>& component : switched) {
        if (component) component->SetEnabled(on);
    }
}

template <class... T>
void TimeOfDayFX::Collect() {
    (std::ranges::copy(GetComponentsInChildren<T>(Inactive::Include), std::back_inserter(switched)), ...);
}

void TimeOfDayFX::OnCreate() {
    TimeOfDay::OnTimeOfDayUpdated.Subscribe(this, [this](TimeOfDay&, Color, Color, Color) { SampleTimeOfDay(false); });
    particleSystems = GetComponentsInChildren<ParticleSystem>(Inactive::Include);
    Collect<Light, AmbienceEmitter, MeshRenderer, SkinnedMeshRenderer, ClipPlayer>();
    SampleTimeOfDay(true);
}

void TimeOfDayProbes::Describe(Type<TimeOfDayProbes>& type) {
    QH_FIELDS(type, probeTintColor, lights, ambientLightTintingOnly, regenProbes);
}

void TimeOfDayProbes::RegenLightProbes() {
    const std::vector<Ref<LightProbe>> probes = Scenes::FindAll<LightProbe>();
    if (probes.empty()) {
        Log::Error("[TimeOfDayProbes] Error regen'ing light probes.  Is the map baked?");
        regenProbes = false;
    }
    for (const Ref<LightProbe>& probe : probes) {
        // With ambient tinting only, a second call starts from the already tinted colour, so tints
        // add up; from the lights, the colour is worked out afresh.
        const Color rest = ambientLightTintingOnly ? probe->color : LightAt(probe->Position());
        probe->color = (rest + probeTintColor).WithAlpha(1.0f);
    }
}

void TimeOfDayProbes::OnCreate() {
    // An empty list passes. Null entries are only logged here, since LightAt skips them.
    if (std::ranges::all_of(lights, [](const Ref<Light>& light) { return bool(light); })) return;
    Log::Error("[TimeOfDayProbes] lights data has null entries, please update! ({})", GetObject().Path());
}

Color TimeOfDayProbes::LightAt(Vec3 position) const {
    Color sum = kClear;
    for (const Ref<Light>& light : lights) {
        if (light) sum = sum + light->color * (IntensityAt(*light, position) * kMeanShare);
    }
    return sum;
}

}  // namespace qh
