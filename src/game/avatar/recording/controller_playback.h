#pragma once

#include "engine/scene/component.h"

namespace qh {

/// One sample of head and hands.
struct FrameData {
    static void Describe(Type<FrameData>& type);

    float frameTime = 0.0f;
    Vec3 cameraPosition = kZero;
    Quat cameraRotation = kIdentity;
    Vec3 leftHandPosition = kZero;
    Quat leftHandRotation = kIdentity;
    Vec3 rightHandPosition = kZero;
    Quat rightHandRotation = kIdentity;
};

/// Samples of head and hands at a fixed step.
struct DataBuffer {
    static void Describe(Type<DataBuffer>& type);

    bool IsValid() const { return !data.empty(); }

    float fixedDeltaTime = 0.0111111f;  ///< seconds
    std::vector<FrameData> data;
};

struct DeltaTransform {
    Vec3 startingPos = kZero;
    Quat startingRot = kIdentity;
    Vec3 lastPos = kZero;
    Quat lastRot = kIdentity;
};

/// Loops samples onto three objects: the camera moves by the samples' steps, and the hands follow it mirrored.
class ControllerPlayback : public Component {
public:
    static void Describe(Type<ControllerPlayback>& type);

    Ref<Object> cameraTarget;
    Ref<Object> leftHandTarget;
    Ref<Object> rightHandTarget;
    std::shared_ptr<const DataBuffer> playbackFile;
    float frameRate = 30.0f;
    float scale = 1.0f;

protected:
    void OnStart() override;

private:
    void OnFrame() override;

    DeltaTransform cam;
    FrameData currentFrame;
    std::shared_ptr<const DataBuffer> playbackBuffer;
    float timer = 0.0f;
};

}  // namespace qh
