/*
 * Copies the target's position and rotation to the rig once at start-up, in whichever of the two
 * callbacks configureWhen names, and again on each press of R.
 */
#include "game/app/camera_startup.h"

#include "engine/window/keys.h"
#include "engine/xr/headset.h"

namespace qh {

void CameraStartup::Describe(Type<CameraStartup>& type) {
    QH_FIELDS(type, cameraRigTransform, targetTransform, configureWhen, recenterPose);
}

void CameraStartup::ConfigureCamera() {
    // Both transforms must be set before this runs.
    cameraRigTransform->SetPose(targetTransform->Position(), targetTransform->Rotation());
    if (recenterPose) Headset::Recenter();
    Log::Info("> Camera Reset: {}", Time::Now());
}

void CameraStartup::OnCreate() {
    if (configureWhen == StartEvent::OnAwake) ConfigureCamera();
}

void CameraStartup::OnStart() {
    if (configureWhen == StartEvent::OnStart) ConfigureCamera();
}

void CameraStartup::OnLateFrame() {
    // Works whatever configureWhen says.
    if (Keys::WentDown(KeyCode::R)) ConfigureCamera();
}

}  // namespace qh
