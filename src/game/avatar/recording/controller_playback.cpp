/*
 * Picks a sample by elapsed time, moves the camera by the change since the sample before, and then
 * sets the hands relative to the camera. OnStart has to seed the last pose first, because OnFrame
 * works with differences and not with absolute camera poses.
 */
#include "game/avatar/recording/controller_playback.h"

namespace qh {
namespace {

Vec3 Mirrored(Vec3 v) {
    return {-v.x, v.y, v.z};
}

// Mirroring across x keeps the turn about x and reverses the other two: (10, 20, 30) becomes (10,
// -20, -30).
Quat MirroredRotation(Quat rotation) {
    const Vec3 angles = EulerAngles(rotation);
    return Euler(angles.x, -angles.y, -angles.z);
}

}  // namespace

void FrameData::Describe(Type<FrameData>& type) {
    QH_FIELDS(type, frameTime, cameraPosition, cameraRotation, leftHandPosition, leftHandRotation, rightHandPosition,
              rightHandRotation);
}

void DataBuffer::Describe(Type<DataBuffer>& type) {
    QH_FIELDS(type, fixedDeltaTime, data);
}

void ControllerPlayback::Describe(Type<ControllerPlayback>& type) {
    QH_FIELDS(type, cameraTarget, leftHandTarget, rightHandTarget, playbackFile, frameRate, scale);
}

void ControllerPlayback::OnStart() {
    playbackBuffer = playbackFile;
    if (!playbackBuffer || !playbackBuffer->IsValid()) return;
    currentFrame = playbackBuffer->data.front();
    // Starting from the first sample's own pose makes the first step zero, so the camera stays
    // where the scene put it instead of jumping.
    cam.startingPos = cam.lastPos = currentFrame.cameraPosition;
    cam.startingRot = cam.lastRot = currentFrame.cameraRotation;
}

void ControllerPlayback::OnFrame() {
    if (!playbackBuffer || !playbackBuffer->IsValid() || !cameraTarget) return;
    timer += Time::Delta();
    // frameRate alone sets the pace; the times stored in the samples are not read here. At 30 a
    // second, 1.5 seconds gives sample 45.
    const float position = timer * frameRate;
    int index = IsFinite(position) ? ToInt(position) : 0;
    if (index < 0 || index >= int(playbackBuffer->data.size())) {
        timer = 0.0f;
        index = 0;
    }
    currentFrame = playbackBuffer->data[size_t(index)];

    Object& camera = *cameraTarget;
    // When the loop restarts, this is the way from the last sample back to the first, which takes
    // back the movement of the whole pass.
    const Vec3 step = currentFrame.cameraPosition - cam.lastPos;
    const Vec3 turn = EulerAngles(currentFrame.cameraRotation) - EulerAngles(cam.lastRot);
    const Quat parentRotation = camera.Parent() ? camera.Parent()->Rotation() : kIdentity;
    camera.SetPosition(camera.Position() + parentRotation * (Vec3(step.x, step.y, -step.z) * scale));
    camera.SetLocalRotation(Euler(EulerAngles(camera.LocalRotation()) + Vec3(turn.x, -turn.y, -turn.z)));
    cam.lastPos = currentFrame.cameraPosition;
    cam.lastRot = currentFrame.cameraRotation;

    const auto place = [&](const Ref<Object>& hand, Vec3 position, Quat rotation) {
        if (!hand) return;
        hand->SetPose(camera.TransformPoint(Mirrored(position) * scale),
                      camera.Rotation() * MirroredRotation(rotation));
    };
    // Sides are swapped because the pose is mirrored: the recorded left hand drives the right
    // target. This runs after the camera has moved, since `place` reads its new pose.
    place(rightHandTarget, currentFrame.leftHandPosition, currentFrame.leftHandRotation);
    place(leftHandTarget, currentFrame.rightHandPosition, currentFrame.rightHandRotation);
}

}  // namespace qh
