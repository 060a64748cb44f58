#pragma once

#include "engine/xr/tracked_rig.h"

namespace qh {

/// Shows one of its rigs at a time, and the next at each click.
class CameraSwitcher : public Component {
public:
    static void Describe(Type<CameraSwitcher>& type);

    std::vector<Ref<TrackedRig>> cameraList;
    int currentCamera = -1;

private:
    void OnCreate() override { Advance(); }
    void OnFrame() override;
    void Advance();
};

/// Puts a camera at a fixed place when the player enters the trigger.
class CameraSwitchTrigger : public Component {
public:
    static void Describe(Type<CameraSwitchTrigger>& type);

    void OnTriggerEnter(Collider& other) override;

    Ref<Object> cameraObject;
    Ref<Object> playerObject;
    Ref<Object> targetTransform;
};

}  // namespace qh
