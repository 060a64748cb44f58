/*
 * Keeps the enabled lights and probes in two lists, beside one shared set of render settings.
 * Light and LightProbe objects join their list in OnEnable and leave it in OnDisable; the lists
 * hold bare pointers, so the two calls must stay paired. Light::All hands out the live list
 * itself, while LightProbe::Sample walks the probes to add up the colour at one point.
 */
#include "engine/render/lighting.h"

namespace qh {
namespace {

std::vector<Light*> lights;
std::vector<LightProbe*> probes;

}  // namespace

void Light::Describe(Type<Light>& type) {
    type.Early(Priority::Engine)
        .Field("kind", &Light::kind)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle)
        .Field("flareSize", &Light::flareSize);
}

const std::vector<Light*>& Light::All() {
    return lights;
}

void Light::OnEnable() {
    lights.push_back(this);
}

void Light::OnDisable() {
    std::erase(lights, this);
}

void LightProbe::Describe(Type<LightProbe>& type) {
    type.Early(Priority::Engine).Field("color", &LightProbe::color).Field("range", &LightProbe::range);
}

Color LightProbe::Sample(Vec3 position) {
    Color sum = kClear;
    for (const LightProbe* probe : probes) {
        // The weight is 1 at the probe and 0 at its range: with a range of 10, a distance of 4
        // gives 0.6. The weights are not normalised, so overlapping probes brighten each other.
        sum = sum + probe->color * InverseLerp(probe->range, 0.0f, Distance(position, probe->Position()));
    }
    return sum;
}

void LightProbe::OnEnable() {
    probes.push_back(this);
}

void LightProbe::OnDisable() {
    std::erase(probes, this);
}

void RenderSettings::Describe(Type<RenderSettings>& type) {
    type.Field("ambientAbove", &RenderSettings::ambientAbove)
        .Field("ambientBelow", &RenderSettings::ambientBelow)
        .Field("ambientIntensity", &RenderSettings::ambientIntensity)
        .Field("fog", &RenderSettings::fog)
        .Field("fogMode", &RenderSettings::fogMode)
        .Field("fogColor", &RenderSettings::fogColor)
        .Field("fogStart", &RenderSettings::fogStart)
        .Field("fogEnd", &RenderSettings::fogEnd)
        .Field("fogDensity", &RenderSettings::fogDensity)
        .Field("sky", &RenderSettings::sky)
        .Field("flareStrength", &RenderSettings::flareStrength);
}

RenderSettings& RenderSettings::Get() {
    // Built on the first call. A reset assigns new values to this object, so references to it stay
    // valid.
    static RenderSettings settings;
    return settings;
}

}  // namespace qh
