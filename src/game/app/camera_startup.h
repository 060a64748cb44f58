#pragma once

#include "engine/scene/component.h"

namespace qh {

/// Puts the camera rig on a marker, at the start and whenever R is pressed.
class CameraStartup : public Component {
public:
    enum class StartEvent { OnAwake, OnStart };

    static void Describe(Type<CameraStartup>& type);

    void ConfigureCamera();

    Ref<Object> cameraRigTransform;
    Ref<Object> targetTransform;
    StartEvent configureWhen = StartEvent::OnAwake;
    bool recenterPose = true;

private:
    void OnCreate() override;
    void OnStart() override;
    void OnLateFrame() override;
};

}  // namespace qh
