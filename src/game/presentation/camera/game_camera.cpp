/*
 * Each enabled instance overwrites the shared camera on creation, so the latest one wins.
 */
#include "game/presentation/camera/game_camera.h"

#include "engine/base/text/text.h"

namespace qh {

Object& GameCamera::GetCameraControllerTransform() {
    return activeCameraController ? activeCameraController->GetObject() : main->GetObject();
}

void GameCamera::OnCreate() {
    if (!IsEnabled()) return;
    main = GetComponent<Camera>();
    // An editor camera becomes main but leaves the rig and the list as they were.
    if (!main || ToLower(Name()) == "editorcamera") return;
    activeCameraController = GetComponentInParent<TrackedRig>();
    const Ref<Object> parent = GetObject().Parent();
    // Starts at the parent to take in sibling cameras too.
    if (activeCameraController) activeCameras = (parent ? *parent : GetObject()).GetComponentsInChildren<Camera>();
}

}  // namespace qh
