#pragma once

#include "engine/base/math/curve.h"
#include "engine/scene/component.h"

namespace qh {

class Light;
class ParticleSystem;

/// Switches the particles, lights, ambience, meshes and clips on and below its object by the time of day.
class TimeOfDayFX : public Component {
public:
    static void Describe(Type<TimeOfDayFX>& type);

    /// Unless `forced`, switches only when the curve has crossed 0.
    void SampleTimeOfDay(bool forced);

    /// On where this is above 0; it runs from 0 at midnight to 1 at the next.
    Curve activated{{{0.0f, 0.0f}, {0.25f, 0.0f}, {0.5f, 1.0f}, {0.75f, 1.0f}, {1.0f, 0.0f}}};

private:
    void OnCreate() override;

    template <class... T>
    void Collect();

    std::vector<Ref<ParticleSystem>> particleSystems;
    std::vector<Ref<Component>> switched;
    bool isActivated = false;
};

/// Rebuilds the scene's light probes from a tint and a list of lights.
class TimeOfDayProbes : public Component {
public:
    static void Describe(Type<TimeOfDayProbes>& type);

    void RegenLightProbes();

    Color probeTintColor = kGray;
    std::vector<Ref<Light>> lights;
    bool ambientLightTintingOnly = false;  ///< adds the tint to what the probes have, and leaves out the lights
    bool regenProbes = false;

private:
    void OnCreate() override;
    Color LightAt(Vec3 position) const;
};

}  // namespace qh
