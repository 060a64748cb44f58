/*
 * Gives the listed renderers one shared material copy and sets its emission colour from a looping
 * gradient and curve.
 */
#include "game/presentation/effects/fx_emissive_pulse.h"

#include "engine/render/assets/material.h"
#include "engine/render/components/renderer.h"
#include "game/core/gamma.h"

namespace qh {

void FXEmissivePulse::Describe(Type<FXEmissivePulse>& type) {
    QH_FIELDS(type, renderers, emissionColor, intensity, loopTimeSecs, timeOffset);
}

void FXEmissivePulse::OnCreate() {
    if (loopTimeSecs == 0.0f) loopTimeSecs = 1.0f;
    for (const Ref<Renderer>& renderer : renderers) {
        // One null entry switches the whole pulse off.
        if (!renderer) return SetEnabled(false);
        // Copied so that other users of the source material do not pulse too.
        if (!material) material = renderer->SharedMaterial()->Copy();
        renderer->SetSharedMaterial(material);
    }
}

void FXEmissivePulse::OnFrame() {
    static const PropertyId kEmissionColor = "_EmissionColor";
    if (!material) return;
    // With a 3 s loop, 7 s gives a remainder of 1 and t = 0.33.
    const float t = Clamp01(std::fmod(Time::Now() + timeOffset, loopTimeSecs) / loopTimeSecs);
    material->SetColor(kEmissionColor, emissionColor.Evaluate(t) * LinearToGamma(intensity.Evaluate(t)));
}

}  // namespace qh
