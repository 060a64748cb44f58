/*
 * Holds the one registered tracker in a static pointer, through which the static queries answer
 * from any code. Creation registers the tracker and gathers the cameras and eye anchors around it;
 * enabling registers it again and disabling takes it out. Gaze tests and moves of the audio
 * listener go through the same pointer and do nothing while it is null.
 */
#include "game/presentation/camera/camera_tracker.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/render/components/camera.h"

namespace qh {
namespace {

Ref<Camera> CameraOn(Ref<Object> object) {
    return object ? object->GetComponent<Camera>() : nullptr;
}

// Without a tracker this is still a usable ray, from the origin along kForward, so the callers
// must check IsValid() themselves or they would report hits for a head that is not there.
Ray Gaze() {
    return {CameraTracker::position(), CameraTracker::forward()};
}

}  // namespace

Vec3 CameraTracker::GetCenterEyeAnchorPosition() {
    return main() ? main()->Position() : kZero;
}

Vec3 CameraTracker::GetLookFoward() {
    return main() ? main()->Forward() : kZero;
}

bool CameraTracker::LookingAt(Ref<Object> go) {
    return go && LookingAt(go->GetComponent<Collider>());
}

bool CameraTracker::LookingAt(Ref<Collider> collider, float maxDistance) {
    return IsValid() && collider && collider->Raycast(Gaze(), maxDistance);
}

bool CameraTracker::LookingAt(const Bounds& bounds, float maxDistance) {
    const std::optional<float> distance = bounds.Raycast(Gaze());
    return IsValid() && distance && *distance <= maxDistance;
}

void CameraTracker::SetAudioListener(Ref<Object> listener) {
    if (IsValid()) theCameraTracker->MoveEarsTo(listener);
}

void CameraTracker::MoveEarsTo(Ref<Object> listener) {
    // At once, or asking for the same object twice would take over a listener that is about to go.
    DestroyImmediate(lastAudioListener);
    // The head's own listener is on exactly when no other object is asked for, so the two do not
    // hear at once.
    if (audioListener) audioListener->SetEnabled(!listener);
    if (!listener) return;
    lastAudioListener = listener->GetComponent<AudioListener>();
    if (!lastAudioListener) lastAudioListener = listener->AddComponent<AudioListener>();
    lastAudioListener->SetEnabled(true);
}

void CameraTracker::OnCreate() {
    if (IsValid()) {
        Log::Warning("[CameraTracker] ERROR - there are two CameraTracker components in the scene!");
        SetEnabled(false);  // being enabled would register it
        return Destroy(this);
    }
    theCameraTracker = this;
    // The anchors are siblings of this object, hence the step up to the parent.
    centerEye = GetObject().Find("../CenterEyeAnchor");
    leftEye = GetObject().Find("../LeftEyeAnchor");
    rightEye = GetObject().Find("../RightEyeAnchor");
    audioListener = GetComponent<AudioListener>();
    uiCamera = CameraOn(GetObject().Find("../CenterEyeAnchor_UI"));
    mainCamera = CameraOn(centerEye);
    // A rig without a camera on its centre eye falls back to the camera beside the tracker.
    if (!mainCamera) mainCamera = GetComponent<Camera>();
}

void CameraTracker::OnEnable() {
    theCameraTracker = this;
}

void CameraTracker::OnDisable() {
    // A rejected duplicate is disabled too, and must not unregister the tracker that came first.
    if (theCameraTracker == this) theCameraTracker = nullptr;
}

}  // namespace qh
