/*
 * Lists the enabled lights and probes as raw pointers, which OnEnable adds and OnDisable takes out
 * again. Sample adds up the probes at a point. The render settings are one object, made at the
 * first call of Get.
 */
#include "engine/render/components/lighting.h"

namespace qh {
namespace {

std::vector<Light*> lights;
std::vector<LightProbe*> probes;

}  // namespace

void Light::Describe(Type<Light>& type) {
    QH_FIELDS(type.Early(Priority::Engine), kind, color, intensity, range, spotAngle, flareSize);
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
    QH_FIELDS(type.Early(Priority::Engine), color, range);
}

Color LightProbe::Sample(Vec3 position) {
    Color sum = kClear;
    for (const LightProbe* probe : probes) {
        // The share is 0 at the probe's range and 1 at its centre: with a range of 5, a probe 2
        // metres away adds 0.6 of its colour.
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
    QH_FIELDS(type, ambientAbove, ambientBelow, ambientIntensity, fog, fogMode, fogColor, fogStart, fogEnd, fogDensity,
              sky, flareStrength);
}

RenderSettings& RenderSettings::Get() {
    static RenderSettings settings;
    return settings;
}

}  // namespace qh
