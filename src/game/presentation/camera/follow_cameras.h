#pragma once

#include "engine/scene/component.h"

namespace qh {

class SceneCamera;

/// A third-person camera that trails its target and keeps level.
class SmoothFollowCamera : public Component {
public:
    static void Describe(Type<SmoothFollowCamera>& type);

    /// Pins these at the local positions that they have now, in place of those before.
    void SetPassengers(std::span<const Ref<Object>> objects);

    Ref<Object> target;
    /// Metres from the target, along the world's axes, while it faces the camera, stands side-on, or faces away.
    Vec3 facingCameraOffset{0.2f, 0.4f, 0.6f};
    Vec3 cameraOffset{0.0f, 0.4f, 0.6f};
    Vec3 trailingCameraOffset{-0.2f, 0.4f, 0.6f};
    float cameraSmoothing = 30.0f;  ///< per second

protected:
    void OnStart() override;

private:
    struct Passenger {
        Ref<Object> object;
        Vec3 localPosition;
    };

    void OnLateFrame() override;
    Vec3 WantedOffset() const;

    std::vector<Passenger> passengers;
    Vec3 currentOffset = kZero;
};

/// Circles an object with the arrow keys, and zooms with the wheel.
class OrbitCamera : public Component {
public:
    static void Describe(Type<OrbitCamera>& type);

    Ref<Object> objectToOrbit;
    float cameraDistance = 2.0f;   ///< metres
    Vec2 cameraRange{0.2f, 3.0f};  ///< the least and the most distance
    float cameraSmoothing = 0.4f;  ///< seconds
    float zoomSpeed = 0.1f;        ///< metres a notch
    float horizontalSpeed = 5.0f;  ///< degrees a frame
    float verticalSpeed = 2.5f;    ///< degrees a frame
    bool invertY = true;
    Vec2 pitchRange{-30.0f, 80.0f};

private:
    void OnCreate() override;
    void OnFrame() override;

    Vec3 angles = kZero;
    Vec3 targetAngles = kZero;
    Vec3 smoothingVelocity = kZero;
    float distance = 0.0f;
    float zoomVelocity = 0.0f;
};

/// Keeps its object where the main scene camera is, without turning it.
class CameraFollow : public Component {
private:
    void OnStart() override;
    void OnLateFrame() override;

    Ref<SceneCamera> playerCamera;
};

}  // namespace qh
