#pragma once

#include "engine/render/components/camera.h"
#include "engine/xr/tracked_rig.h"

namespace qh {

/// Static access to the camera that it was last created beside, and to that camera's rig.
class GameCamera : public Component {
public:
    static Ref<TrackedRig> GetCameraController() { return activeCameraController; }
    /// The rig's object, or without a rig the camera's.
    static Object& GetCameraControllerTransform();
    /// Those of the rig's tracking space.
    static const std::vector<Ref<Camera>>& GetActiveCameras() { return activeCameras; }

    static Vec3 GetCursorPosition(float cursorDepth) { return GetCameraRay().GetPoint(cursorDepth); }
    static Ray GetCameraRay() { return {main->Position(), main->Forward()}; }
    static Vec3 GetCameraPosition() { return main->Position(); }
    static Vec3 GetCameraForward() { return main->Forward(); }
    static Quat GetCameraOrientation() { return main->Rotation(); }
    static Vec3 GetCameraAngles() { return EulerAngles(main->Rotation()); }
    static float GetNearClipPlane() { return main->nearClip; }
    static float GetFarClipPlane() { return main->farClip; }

    static inline Ref<Camera> main;

private:
    void OnCreate() override;

    static inline Ref<TrackedRig> activeCameraController;
    static inline std::vector<Ref<Camera>> activeCameras;
};

}  // namespace qh
