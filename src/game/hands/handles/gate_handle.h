#pragma once

#include "game/hands/handles/pulled_handle.h"

namespace qh {

/// A swinging gate. The pull turns the child "gate_pivot", which holds the "handle" and has a view of its own.
class GateHandle : public SlidingHandle {
public:
    static void Describe(Type<GateHandle>& type);

    bool RequestOwnership() override;
    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void ResetState(State state) override;
    void EnableHandle(bool) override {}

    Vec3 autoOpenAngles{0.0f, 15.0f, 0.0f};  ///< from here on it swings open by itself
    Vec3 fullyOpenedAngles{0.0f, 65.0f, 0.0f};

private:
    void OnCreate() override;
    void UpdateHeld() override;
    void UpdateReleased() override;
    void UpdateSlidingSound() override;

    void TakeHinge(std::string_view marker = "");
    void Swing(Quat target, float rate);

    Ref<Object> gatePivot;
    Ref<NetView> pivotView;
    Quat startingRotation = kIdentity;
    Vec3 startingForward = kForward;
};

}  // namespace qh
