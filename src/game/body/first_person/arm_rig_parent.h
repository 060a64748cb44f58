#pragma once

#include "engine/scene/component.h"

namespace qh {

class OrientationRemoteIK;

/// Turns an arm rig to the shoulders of an arm model, late in each frame.
class ArmRigParent : public Component {
public:
    static void Describe(Type<ArmRigParent>& type);

    Ref<Object> thisTransform;
    Ref<OrientationRemoteIK> orientationRemoteIK;

private:
    void OnCreate() override;
    void OnLateFrame() override;
};

}  // namespace qh
