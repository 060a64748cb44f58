#include "game/presentation/camera/camera_switches.h"

#include "engine/physics/collider.h"
#include "engine/window/keys.h"

namespace qh {

void CameraSwitcher::Describe(Type<CameraSwitcher>& type) {
    type.Field("cameraList", &CameraSwitcher::cameraList).Field("currentCamera", &CameraSwitcher::currentCamera);
}

void CameraSwitcher::OnFrame() {
    if (Keys::WentDown(KeyCode::MouseLeft)) Advance();
}

void CameraSwitcher::Advance() {
    const int count = static_cast<int>(cameraList.size());
    if (++currentCamera >= count) currentCamera = 0;
    for (int i = 0; i < count; ++i) cameraList[i]->GetObject().SetActive(i == currentCamera);
}

void CameraSwitchTrigger::Describe(Type<CameraSwitchTrigger>& type) {
    type.Field("cameraObject", &CameraSwitchTrigger::cameraObject)
        .Field("playerObject", &CameraSwitchTrigger::playerObject)
        .Field("targetTransform", &CameraSwitchTrigger::targetTransform);
}

void CameraSwitchTrigger::OnTriggerEnter(Collider& other) {
    Log::Info("Triggering {}", Name());
    if (playerObject == &other.GetObject())
        cameraObject->SetPose(targetTransform->Position(), targetTransform->Rotation());
}

}  // namespace qh
