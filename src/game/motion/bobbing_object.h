#pragma once

#include "engine/scene/component.h"

namespace qh {

/// Bobs its object up and down on a sine wave round where it was when switched on. The phase comes from the game
/// time, so that every bob of one speed moves in step.
class BobbingObject : public Component {
public:
    static void Describe(Type<BobbingObject>& type);

    float speed = 0.5f;      ///< radians a second
    float magnitude = 0.5f;  ///< metres
    bool autoAddRigidbody = true;
    Ref<Object> thisTransform;
    Vec3 startingLocalPosition = kZero;
    Vec3 pos = kZero;

private:
    void OnEnable() override;
    void OnFrame() override;
};

}  // namespace qh
