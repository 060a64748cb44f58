#pragma once

#include "game/hands/handles/moving_handle.h"

namespace qh {

/// A door handle, valve or dial, turned about one of its own axes. Angles are degrees from where it starts.
class RotatingHandle : public MovingHandle {
public:
    /// Whether the hand turns it by going round it, or by twisting.
    enum class InputMode { HandPosition, HandRotation };
    enum class Axis { X, Y, Z };

    static inline Event<RotatingHandle&> OnHandleCompleted;
    /// In each held frame, with the change of the angle and whether that was positive.
    static inline Event<RotatingHandle&, float, bool> OnHandleTurned;
    /// With the step's angle, from 0 to 360 and without the offset.
    static inline Event<RotatingHandle&, float> OnHandleSnapTurned;

    static void Describe(Type<RotatingHandle>& type);
    static float GetAngle(Vec3 fromDirection, Vec3 toDirection, Vec3 axisWorld);
    static float GetAngle(Quat fromRotation, Quat toRotation, Vec3 axisWorld, Vec3 secondaryAxisLocal);

    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;

    InputMode inputMode = InputMode::HandPosition;
    Axis rotationAxis = Axis::Z;
    float rotationSnapDegrees = 2.0f;  ///< 0 for a smooth turn
    float snapAngleOffset = 0.0f;
    bool rotationLimited = true;  ///< without limits it never completes
    float rotationLimitMin = -180.0f;
    float rotationLimitLocked = 10.0f;  ///< the upper limit while it is locked
    float rotationLimitMax = 180.0f;
    bool completeOnMaxLimit = false;
    bool completeOnMinLimit = false;
    float completeOnAngleGreaterThan = 360.0f;
    float completeOnAngleLessThan = -360.0f;
    float rotateToAfterCompletion = 180.0f;
    SoundRef rotateSound;
    SoundRef lockedSound;

private:
    void OnCreate() override;
    void OnFrame() override;
    void UpdateHeld() override;
    void UpdateReleased() override;
    SoundRef ClosingSound() const override { return lockedSound; }

    float InputAngle() const;
    float Snap(float input);
    /// Gives whether the angle is one that completes.
    bool ApplyLimits();
    void Complete();
    void TurnTowards(float target, float rate);

    Vec3 axis = kZero;
    Quat startingRotation = kIdentity;
    Quat startingLocalRotation = kIdentity;
    Vec3 startingHandPosition = kZero;
    Quat startingHandRotation = kIdentity;
    float nextCompletedTime = 0.0f;
    float angle = 0.0f;
    float startingAngle = 0.0f;
    float lastAngle = 0.0f;
    float snapAngle = 0.0f;
    float lastSnapInputAngle = 0.0f;
    bool firstSnap = true;
};

}  // namespace qh
