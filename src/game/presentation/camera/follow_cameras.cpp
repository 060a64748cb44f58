/*
 * Three ways of moving a camera or an object that goes with one. The smooth follower eases towards
 * an offset from its target in the late frame, the orbiter turns key input into wanted angles and
 * distance and eases towards those, and the last copies the main scene camera's position. Each
 * goes idle when what it follows is missing.
 */
#include "game/presentation/camera/follow_cameras.h"

#include "engine/scene/object_log.h"
#include "engine/window/keys.h"
#include "game/presentation/camera/scene_camera.h"

namespace qh {
namespace {

// Takes off or adds one turn at most before clamping. With the range -30 to 80, -370 becomes -10
// and stays, while 300 is not wrapped and ends at 80.
float ClampAngle(float angle, Vec2 range) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return Clamp(angle, range.x, range.y);
}

}  // namespace

void SmoothFollowCamera::Describe(Type<SmoothFollowCamera>& type) {
    QH_FIELDS(type, target, facingCameraOffset, cameraOffset, trailingCameraOffset, cameraSmoothing);
}

void SmoothFollowCamera::SetPassengers(std::span<const Ref<Object>> objects) {
    passengers.clear();
    // The objects must not be null here, though they may go later: OnLateFrame checks them again.
    for (const Ref<Object>& passenger : objects) passengers.push_back({passenger, passenger->LocalPosition()});
}

void SmoothFollowCamera::OnStart() {
    if (!target) Log::Error("[ERROR] Target not specified on {}", Name());
}

void SmoothFollowCamera::OnLateFrame() {
    if (!target) return;
    const float secs = Time::SmoothDelta();
    // The offset has its own, slower easing, so a change of side swings the camera round
    // gradually. A frame of 0.02 s closes 1% of the gap.
    currentOffset = Lerp(currentOffset, WantedOffset(), 0.5f * secs);

    const float blend = secs * cameraSmoothing;
    const Vec3 position = Lerp(Position(), target->Position() + currentOffset, blend);
    // The turn is worked out from the new position, not the one before the move. At 0.02 s and a
    // smoothing of 30, both cover 0.6 of the way.
    GetObject().SetPose(position, Lerp(Rotation(), LookRotation(Flattened(target->Position() - position)), blend));

    // Undoes whatever has moved the passengers within their parents since they were pinned.
    for (const Passenger& passenger : passengers) {
        if (passenger.object) passenger.object->SetLocalPosition(passenger.localPosition);
    }
}

Vec3 SmoothFollowCamera::WantedOffset() const {
    // Opposed forward directions give a negative product, which means that the target faces the
    // camera. The band of 0.01 either side of zero, about half a degree, counts as side-on.
    const float alignment = Dot(target->Forward(), Forward());
    if (alignment < -0.01f) return facingCameraOffset;
    return alignment > 0.01f ? trailingCameraOffset : cameraOffset;
}

void OrbitCamera::Describe(Type<OrbitCamera>& type) {
    QH_FIELDS(type, objectToOrbit, cameraDistance, cameraRange, cameraSmoothing, zoomSpeed, horizontalSpeed,
              verticalSpeed, invertY, pitchRange);
}

void OrbitCamera::OnCreate() {
    if (!objectToOrbit) {
        Log::Info("[OrbitCamera] Missing objectToOrbit!");
        return SetEnabled(false);
    }
    // Wanted and current angles both start from the placed rotation, so the first frame does not
    // swing.
    angles = targetAngles = EulerAngles(Rotation());
    distance = cameraDistance;
}

void OrbitCamera::OnFrame() {
    if (!objectToOrbit) return;
    const float pitchInput = Keys::Axis("Vertical") * (invertY ? -1.0f : 1.0f);
    targetAngles.x = ClampAngle(targetAngles.x + pitchInput * verticalSpeed, pitchRange);
    // Yaw is left unclamped, so the camera can go round and round.
    targetAngles.y -= Keys::Axis("Horizontal") * horizontalSpeed;
    // cameraDistance is the wanted distance, and distance the eased one that places the camera.
    cameraDistance = Clamp(cameraDistance + Keys::Axis("Look Y") * zoomSpeed, cameraRange.x, cameraRange.y);

    angles = SmoothDamp(angles, targetAngles, smoothingVelocity, cameraSmoothing, Time::Delta());
    distance = SmoothDamp(distance, cameraDistance, zoomVelocity, cameraSmoothing, Time::Delta());
    const Quat rotation = Euler(angles);
    // Backing off along the camera's own view axis keeps the object in the centre: at a distance
    // of 2 the camera is 2 m behind it.
    GetObject().SetPose(objectToOrbit->Position() + rotation * (kBack * distance), rotation);
}

void CameraFollow::OnStart() {
    playerCamera = SceneCamera::Find(CameraType::Main);
    if (playerCamera) return;
    Log::Error(GetObject(), "[CameraFollow] Could not find SceneCamera Main.. Disabling CameraFollow");
    SetEnabled(false);
}

void CameraFollow::OnLateFrame() {
    if (playerCamera) GetObject().SetPosition(playerCamera->Position());
}

}  // namespace qh
