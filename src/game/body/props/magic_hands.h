#pragma once

#include "engine/scene/component.h"

namespace qh {

class Animator;

/// Shifts a hand model into the grip of a gun while its animator shows the gun-grip pose.
class MagicHands : public Component {
public:
    static void Describe(Type<MagicHands>& type);

    Vec3 gunGripOffset = kZero;  ///< local position of the grip
    Vec3 gunGripAngles = kZero;  ///< local Euler degrees of the grip
    float blendSpeed = 40.0f;    ///< share of the way a second

private:
    void OnCreate() override;
    void OnLateFrame() override;

    Ref<Object> thisTransform;
    Ref<Animator> animator;
    Vec3 defaultLocalPosition = kZero;
    Quat defaultRotation = kIdentity;
    Quat gunGripRotation = kIdentity;
    int handPoseId = -1;
};

}  // namespace qh
