#pragma once

#include "engine/scene/component.h"

namespace qh {

class Material;
class ParticleSystem;

/// Shows where a controller points; menus make their own tests. Its object is the cursor, which it moves to the hit.
class LaserPointer : public Component {
public:
    static constexpr Layer default_layer = Layer::IgnoreRaycast;
    static constexpr Layer ui_layer = Layer::UI;

    static void Describe(Type<LaserPointer>& type);

    /// Moves the beam and the cursor's particles to the interface's layer, or back.
    void SetLayer(bool forUI);

    Ref<Object> muzzle;
    LayerMask layerMask{0x63D3FFC9u};
    Ref<Object> beam;           ///< stretched along z; its material has an "_Alpha"
    float scaleFactor = 12.0f;  ///< metres that the beam is long at the scale it starts with
    float maxScale = 0.1f;
    bool enableBeam = true;

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void OnLateFrame() override;

    void UpdateBeam(bool hit);

    std::vector<Ref<ParticleSystem>> particles;
    std::shared_ptr<Material> beamMaterial;
    float lastDistance = 0.0f;
    float defaultBeamScale = 1.0f;
    float beamAlpha = 1.0f;
    float timeEnabled = 0.0f;  ///< unscaled seconds
    float pulseAngle = 0.0f;   ///< radians
};

}  // namespace qh
