#pragma once

#include "engine/scene/component.h"

namespace qh {

class BoxCollider;
class Hand;
class TrackedRig;

/// A box round a spawn area inside which the local player's guns only click. It switches itself off at start; the
/// spawn point that the local player stands on switches its fences on and asks them each frame.
class FenceTrigger : public Component {
public:
    static void Describe(Type<FenceTrigger>& type);

    /// Whether the head is inside; each output, whether that hand's gun should only click (both while the head is).
    bool TestTrigger(bool& leftDryFire, bool& rightDryFire);
    /// Strictly inside the box: a point on a face is outside.
    bool CheckPointInOABB(Vec3 point) const;

    bool disableOnStart = true;
    Ref<TrackedRig> cameraRig;  ///< taken from the main scene camera when there is one

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDisable() override;

    Ref<BoxCollider> trigger;
    Ref<Hand> leftHand;
    Ref<Hand> rightHand;
    Vec3 halfSize{0.0f};
};

}  // namespace qh
