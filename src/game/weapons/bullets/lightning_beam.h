#pragma once

#include "engine/scene/component.h"
#include "game/weapons/damage/hits.h"

namespace qh {

class LineRenderer;

/// The lightning cannon's beam. While active it sweeps a thin sphere along its forward in every frame, draws a line to
/// what it meets and damages that at a steady rate. Every client runs its own.
class LightningBeam : public Component {
public:
    enum class EState { Inactive, Active };

    static void Describe(Type<LightningBeam>& type);

    /// Fires with this record, which names the shooter.
    void Activate(const DamageParams& shot);
    void Deactivate();
    bool IsActive() const { return state == EState::Active; }
    /// Of the last sweep; none while it meets nothing within range.
    const std::optional<DamageParams>& Record() const { return damageParams; }

    float maxRange = 10.0f;  ///< metres
    LayerMask impactLayers = kDefaultImpactLayers;
    int maxResultsPerCollisionCheck = 1;
    float damageRate = 0.5f;  ///< seconds between ticks
    float beamWidth = 0.01f;  ///< metres, the swept sphere's radius

private:
    void OnCreate() override;
    void OnFrame() override;

    void SetState(EState newState);
    void Sweep();
    void DamageTick();

    EState state = EState::Inactive;
    Ref<LineRenderer> lineRenderer;
    std::vector<RaycastHit> hitBuffer;
    std::optional<DamageParams> damageParams;
    float damageTimer = 0.0f;  ///< game time of the next tick
};

}  // namespace qh
