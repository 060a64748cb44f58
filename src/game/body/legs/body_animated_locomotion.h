#pragma once

#include "engine/base/math/curve.h"
#include "engine/scene/component.h"

namespace qh {

class Animator;
class AvatarBody;
class FullBodyIK;
class SpawnPoint;

/// Walks, runs, turns and crouches the legs of a body after the motion of its head, and keeps the model under it.
///
/// It sits on the model beside the animator and the solver. Drivers that must order it after their own proxy
/// updates disable it and call LateUpdate themselves.
class BodyAnimatedLocomotion : public Component {
public:
    static void Describe(Type<BodyAnimatedLocomotion>& type);

    /// Binds the body's parts and makes the legs stand idle. Until then nothing moves.
    void Initiate(Ref<Animator> animator, Ref<FullBodyIK> solver, Ref<AvatarBody> body);
    /// Puts the model on the spawn point and forgets all motion, so the legs start from rest.
    void OnRespawn(Ref<SpawnPoint> spawnPoint);
    /// The step that the engine runs late in each frame while this is enabled.
    void LateUpdate();
    bool IsInitiated() const { return initiated; }

    float RunningWeight() const { return runningWeight; }
    /// What the running weight is smoothed toward; crouching writes 0.
    void SetRunningWeight(float value) { runningWeightOverride = value; }
    /// Metres a second, smoothed and level.
    Vec3 Velocity() const { return velocitySmooth; }
    /// The head target, moved back a little in the model's frame.
    Vec3 GetCOM() const;

    float distanceMlp = 1.0f;
    float smoothTime = 0.1f;  ///< seconds
    float velocityAdd = 1.0f;
    float velocitySmoothTime = 0.1f;  ///< seconds
    /// From the step distance in metres to a factor of the animator's speed.
    Curve animatorSpeedByDistance = Curve::Linear(0.0f, 1.0f, 1.0f, 1.6f);
    float walkBwdSpeedMlp = 1.0f;
    float thumbStickMoveSpeedMlp = 0.7f;
    /// From the step distance in metres to the length of the step, as the blend tree counts it.
    Curve stepLengthByDistance = Curve::Linear(0.0f, 1.0f, 1.0f, 1.5f);
    float stepLengthMlp = 1.0f;
    float startMoveDistanceThreshold = 0.3f;  ///< metres
    float startMoveVelocityThreshold = 0.3f;  ///< metres a second
    float increaseStartMoveThresholdsByHandHeight = 0.3f;
    float maxDistanceFromHMD = 0.5f;  ///< metres, level
    Vec3 headForwardAxis = kUp;       ///< of the head target
    Vec3 positionOffset = kZero;      ///< in the model's frame
    bool thumbstickMove = false;      ///< written by the driver

    Ref<Animator> animator;
    Ref<FullBodyIK> ik;
    Ref<AvatarBody> trackedBody;
    bool isBot = false;
    bool lerpPosition = true;

private:
    void OnLateFrame() override;

    Ref<Object> Model() const;
    void MoveModel(float v, float secs);
    void UpdateStepping(bool nextIsIdle, float raised, float secs);
    void ApplySpineSettings();

    Vec3 rootOffset = kZero;
    float stopMoveDistanceBuffer = 0.9f;
    float stopMoveVelocityBuffer = 0.5f;
    Vec3 com = kZero;
    Vec3 lastCOM = kZero;
    float hYNormalized = 0.0f;
    Vec3 dir = kZero;
    float distance = 0.0f;
    Vec3 velocitySmooth = kZero;
    Vec3 velocitySmoothV = kZero;
    bool isMoving = false;
    float height = 0.0f;
    float acceleration = 0.0f;
    float isMovingWeight = 0.0f;
    float isMovingWeightV = 0.0f;
    float turn = 0.0f;
    bool initiated = false;
    float thumbstickMoveWeight = 0.0f;
    float thumbstickMoveV = 0.0f;
    float runningWeight = 0.0f;
    float runningV = 0.0f;
    Vec3 dirSmooth = kZero;
    Vec3 dirV = kZero;
    float runningWeightOverride = -1.0f;
    bool isCrouching = false;
    float crouch = 0.0f;
    float crouchV = 0.0f;
    float lastRespawnTime = 0.0f;
    bool isNavMeshAgent = false;
};

}  // namespace qh
