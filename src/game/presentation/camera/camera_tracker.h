#pragma once

#include "engine/base/math/geometry.h"
#include "engine/scene/component.h"

namespace qh {

class AudioListener;
class Camera;

/// The local player's head, for all who need to know where it is and what it looks at. It sits on an eye anchor of
/// the main camera rig. Without a tracker, objects are null and the head rests at the origin, looking at nothing.
class CameraTracker : public Component {
public:
    static constexpr float kGazeDistance = 10.0f;  ///< metres

    static bool IsValid() { return bool(theCameraTracker); }

    static Ref<Object> _transform() { return IsValid() ? &theCameraTracker->GetObject() : nullptr; }
    static Vec3 position() { return IsValid() ? theCameraTracker->Position() : kZero; }
    static Quat rotation() { return IsValid() ? theCameraTracker->Rotation() : kIdentity; }
    static Vec3 forward() { return rotation() * kForward; }
    static Vec3 up() { return rotation() * kUp; }
    static Vec3 angles() { return EulerAngles(rotation()); }

    static Ref<Camera> main() { return IsValid() ? theCameraTracker->mainCamera : nullptr; }
    /// The camera that head-locked panels hang from.
    static Ref<Camera> ui() { return IsValid() ? theCameraTracker->uiCamera : nullptr; }
    static Ref<Object> leftEyeAnchor() { return IsValid() ? theCameraTracker->leftEye : nullptr; }
    static Ref<Object> rightEyeAnchor() { return IsValid() ? theCameraTracker->rightEye : nullptr; }
    static Ref<Object> centerEyeAnchor() { return IsValid() ? theCameraTracker->centerEye : nullptr; }

    /// Both are of the main camera, and zero without one.
    static Vec3 GetCenterEyeAnchorPosition();
    static Vec3 GetLookFoward();

    /// Whether the gaze meets the collider, whatever stands in between. Of an object, only its own collider counts.
    static bool LookingAt(Ref<Object> go);
    static bool LookingAt(Ref<Collider> collider, float maxDistance = kGazeDistance);
    static bool LookingAt(const Bounds& bounds, float maxDistance);

    /// Moves the player's ears to `listener`, or with null back to the head. The next call destroys the listener there.
    static void SetAudioListener(Ref<Object> listener);

    Ref<Camera> MainCamera() const { return mainCamera; }

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void MoveEarsTo(Ref<Object> listener);

    static inline Ref<CameraTracker> theCameraTracker;

    Ref<Camera> mainCamera;
    Ref<Camera> uiCamera;
    Ref<Object> leftEye;
    Ref<Object> rightEye;
    Ref<Object> centerEye;
    Ref<AudioListener> audioListener;
    Ref<AudioListener> lastAudioListener;
};

}  // namespace qh
