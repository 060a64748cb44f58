/*
 * Tests the player's head and hands against a box and reports, for each hand, whether its gun
 * should only click. OnCreate reads the box and OnStart finds the rig and hands; each switches the
 * component off if something it needs is missing. TestTrigger only fills in its caller's flags,
 * while disabling the fence clears both flags in HandController directly.
 */
#include "game/match/triggers/fence_trigger.h"

#include "engine/base/text/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/layers.h"
#include "engine/xr/tracked_rig.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/presentation/camera/scene_camera.h"

namespace qh {

void FenceTrigger::Describe(Type<FenceTrigger>& type) {
    QH_FIELDS(type, disableOnStart, cameraRig);
}

void FenceTrigger::OnCreate() {
    trigger = GetComponent<BoxCollider>();
    if (!trigger) {
        Log::Error("[FenceTrigger] Missing BoxCollider on {}", GetObject().Name());
        return SetEnabled(false);
    }
    // Read once, so a later change to the collider's size is not seen here; its centre is read at
    // each test.
    halfSize = trigger->Size() * 0.5f;
    GetObject().SetLayer(Layer::IgnoreRaycast);
}

void FenceTrigger::OnStart() {
    // A rig set in the fields stays in use when no main rig is found.
    if (const Ref<TrackedRig> mainRig = SceneCamera::FindCameraRig(CameraType::Main)) cameraRig = mainRig;
    leftHand = HandController::GetHand(HandID::Left);
    rightHand = HandController::GetHand(HandID::Right);
    if (!cameraRig || !leftHand || !rightHand) {
        Log::Error("[FenceTrigger] Could not acquire the Camera Rig or the hand transforms: {}", GetObject().Name());
        return SetEnabled(false);
    }
    if (disableOnStart) SetEnabled(false);
}

void FenceTrigger::OnDisable() {
    HandController::SetFenceTriggerDryFire(false, false);
}

bool FenceTrigger::CheckPointInOABB(Vec3 point) const {
    if (!trigger) return false;
    // In local space the box is aligned with the axes however the object is turned. A box 4 wide
    // with its centre at x = 1 holds local x between -1 and 3, ends excluded.
    const Vec3 p = GetObject().InverseTransformPoint(point) - trigger->Center();
    return std::abs(p.x) < halfSize.x && std::abs(p.y) < halfSize.y && std::abs(p.z) < halfSize.z;
}

bool FenceTrigger::TestTrigger(bool& leftDryFire, bool& rightDryFire) {
    leftDryFire = rightDryFire = false;
    if (!cameraRig || !cameraRig->centerEyeAnchor) return false;
    // The head decides for both hands, even for one held outside the box. With the head outside, a
    // hand in the box gets its flag while the result is still false.
    if (CheckPointInOABB(cameraRig->centerEyeAnchor->Position())) {
        leftDryFire = rightDryFire = true;
        return true;
    }
    if (leftHand) leftDryFire = CheckPointInOABB(leftHand->Position());
    if (rightHand) rightDryFire = CheckPointInOABB(rightHand->Position());
    return false;
}

}  // namespace qh
