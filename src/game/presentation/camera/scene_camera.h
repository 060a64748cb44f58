#pragma once

#include "engine/xr/tracked_rig.h"

namespace qh {

class Camera;
class CameraTracker;

enum class CameraType { Undefined = -1, Main, Spectator, Loading, Alt1, Alt2, Alt3 };

/// Marks the rig of the local player's own camera.
class DefaultCameraRig : public TrackedRig {};

/// Gives a camera rig a role by which it can be found, active or not.
class SceneCamera : public Component {
public:
    static void Describe(Type<SceneCamera>& type);

    /// The oldest of that role, or null.
    static Ref<SceneCamera> Find(CameraType type);
    static Ref<TrackedRig> FindCameraRig(CameraType type);

    CameraType cameraType = CameraType::Main;
    bool startEnabled = true;

    /// Found on or below the object when it is created; each may be null.
    Ref<TrackedRig> cameraRig;
    Ref<CameraTracker> cameraTracker;
    Ref<Object> centerEyeAnchor;
    Ref<Camera> camera;

private:
    void OnCreate() override;
    void OnDestroy() override;

    static inline std::vector<Ref<SceneCamera>> cameras;
};

}  // namespace qh
