#include "game/presentation/camera/camera_tracker.h"

#include "engine/audio/audio_source.h"
#include "engine/base/unbuilt.h"
#include "engine/physics/collider.h"

namespace qh {
namespace {

Ray Gaze() {
    return {CameraTracker::position(), CameraTracker::forward()};
}

}  // namespace

Vec3 CameraTracker::GetCenterEyeAnchorPosition() {
    return position();
}

Vec3 CameraTracker::GetLookFoward() {
    return IsValid() ? forward() : kZero;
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
    centerEye = GetObject().Find("../CenterEyeAnchor");
    leftEye = GetObject().Find("../LeftEyeAnchor");
    rightEye = GetObject().Find("../RightEyeAnchor");
    audioListener = GetComponent<AudioListener>();
    Unbuilt();  // the cameras
}

void CameraTracker::OnEnable() {
    theCameraTracker = this;
}

void CameraTracker::OnDisable() {
    if (theCameraTracker == this) theCameraTracker = nullptr;
}

}  // namespace qh
