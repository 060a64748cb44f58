/*
 * Keeps a static list of scene cameras in order of creation, so that a role can be looked up while
 * its object is inactive. Creation adds to the list and collects the rig's parts; destruction
 * removes the entry.
 */
#include "game/presentation/camera/scene_camera.h"

#include "engine/render/components/camera.h"
#include "game/presentation/camera/camera_tracker.h"

namespace qh {

void SceneCamera::Describe(Type<SceneCamera>& type) {
    QH_FIELDS(type.Early(), cameraType, startEnabled);
}

Ref<SceneCamera> SceneCamera::Find(CameraType type) {
    for (const Ref<SceneCamera>& candidate : cameras) {
        // The first match wins, so a later camera of the same role stays hidden until the earlier
        // one is destroyed.
        if (candidate->cameraType == type) return candidate;
    }
    return nullptr;
}

Ref<TrackedRig> SceneCamera::FindCameraRig(CameraType type) {
    const Ref<SceneCamera> found = Find(type);
    return found ? found->cameraRig : nullptr;
}

void SceneCamera::OnCreate() {
    cameras.push_back(this);
    // Inactive children count, as a rig may be switched off at this point.
    cameraRig = GetComponentInChildren<TrackedRig>(Inactive::Include);
    cameraTracker = GetComponentInChildren<CameraTracker>(Inactive::Include);
    if (cameraRig) centerEyeAnchor = cameraRig->GetObject().Find("TrackingSpace/CenterEyeAnchor");
    if (centerEyeAnchor) camera = centerEyeAnchor->GetComponent<Camera>();
    if (cameraTracker) cameraTracker->SetEnabled(false);  // until the local avatar has placed the rig
    // Comes last, once the object is registered and its parts are found, so Find returns a
    // complete entry even if it starts inactive.
    GetObject().SetActive(startEnabled);
}

void SceneCamera::OnDestroy() {
    std::erase(cameras, this);
}

}  // namespace qh
