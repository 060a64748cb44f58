#pragma once

#include "engine/base/math/color.h"
#include "engine/base/math/curve.h"
#include "engine/scene/component.h"

namespace qh {

class Material;
class Renderer;

/// Pulses the glow of some renderers, which then share a copy of the first one's material.
class FXEmissivePulse : public Component {
public:
    static void Describe(Type<FXEmissivePulse>& type);

    std::vector<Ref<Renderer>> renderers;
    Gradient emissionColor;
    Curve intensity{{{0.0f, 0.5f}, {0.5f, 1.0f}, {1.0f, 0.5f}}};  ///< linear
    float loopTimeSecs = 3.0f;
    float timeOffset = 0.0f;  ///< seconds

private:
    void OnCreate() override;
    void OnFrame() override;

    std::shared_ptr<Material> material;
};

}  // namespace qh
