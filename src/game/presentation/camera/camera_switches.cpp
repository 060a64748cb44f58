/*
 * Two ways to change the view: cycling through a list of rigs by mouse click, and moving a camera
 * to a set pose when the player enters a trigger.
 */
#include "game/presentation/camera/camera_switches.h"

#include "engine/physics/collider.h"
#include "engine/window/keys.h"

namespace qh {

void CameraSwitcher::Describe(Type<CameraSwitcher>& type) {
    QH_FIELDS(type, cameraList, currentCamera);
}

void CameraSwitcher::OnFrame() {
    if (Keys::WentDown(KeyCode::MouseLeft)) Advance();
}

void CameraSwitcher::Advance() {
    const int count = static_cast<int>(cameraList.size());
    // Starting from -1, the call in OnCreate shows camera 0; with three cameras the clicks then
    // give 1, 2, 0.
    if (++currentCamera >= count) currentCamera = 0;
    for (int i = 0; i < count; ++i) cameraList[i]->GetObject().SetActive(i == currentCamera);
}

void CameraSwitchTrigger::Describe(Type<CameraSwitchTrigger>& type) {
    QH_FIELDS(type, cameraObject, playerObject, targetTransform);
}

void CameraSwitchTrigger::OnTriggerEnter(Collider& other) {
    Log::Info("Triggering {}", Name());
    // Compares the collider's own object, so a collider on a child of the player does not count.
    if (playerObject == &other.GetObject())
        cameraObject->SetPose(targetTransform->Position(), targetTransform->Rotation());
}

}  // namespace qh
