/*
 * Moves its object and children to a layer that raycasts ignore, then copies the shoulder
 * orientation onto the object each late frame.
 */
#include "game/body/first_person/arm_rig_parent.h"

#include "game/body/orientation_remote_ik.h"
#include "game/core/game_utils.h"

namespace qh {

void ArmRigParent::Describe(Type<ArmRigParent>& type) {
    QH_FIELDS(type, orientationRemoteIK);
}

void ArmRigParent::OnCreate() {
    thisTransform = GetObject();
    TransformExtensions::SetLayerRecursive(GetObject(), Layer::IgnoreRaycast);
}

void ArmRigParent::OnLateFrame() {
    // Without the reference the rotation stays as it was.
    if (!orientationRemoteIK) {
        Log::Error("[ArmRigParent] missing reference to OrientationRemoteIK");
        return;
    }
    thisTransform->SetRotation(orientationRemoteIK->GetShoulderOrientation());
}

}  // namespace qh
