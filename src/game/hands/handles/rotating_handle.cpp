/*
 * Turns a grabbed handle about one axis as the hand moves, and completes it at a limit or a set
 * angle. AttachTo records the hand's pose and the angle reached; UpdateHeld then passes the hand's
 * motion through InputAngle, Snap and ApplyLimits, and TurnTowards eases the object to the result.
 * UpdateReleased eases it to a resting angle instead. They share `angle`, which the object's
 * actual rotation trails.
 */
#include "game/hands/handles/rotating_handle.h"

#include "game/hands/hand.h"

namespace qh {

void RotatingHandle::Describe(Type<RotatingHandle>& type) {
    QH_FIELDS(type.Base<MovingHandle>(), inputMode, rotationAxis, rotationSnapDegrees, snapAngleOffset, rotationLimited,
              rotationLimitMin, rotationLimitLocked, rotationLimitMax, completeOnMaxLimit, completeOnMinLimit,
              completeOnAngleGreaterThan, completeOnAngleLessThan, rotateToAfterCompletion, rotateSound, lockedSound);
}

// Signed, from -180 to 180 degrees. The length of `toDirection` cancels out, but `fromDirection`
// must not lie along the axis, or the cross product leaves no `right`.
float RotatingHandle::GetAngle(Vec3 fromDirection, Vec3 toDirection, Vec3 axisWorld) {
    const Vec3 forward = Normalized(fromDirection);
    const Vec3 right = Normalized(Cross(axisWorld, forward));
    return std::atan2(Dot(toDirection, right), Dot(toDirection, forward)) * kRadToDeg;
}

float RotatingHandle::GetAngle(Quat fromRotation, Quat toRotation, Vec3 axisWorld, Vec3 secondaryAxisLocal) {
    return GetAngle(fromRotation * secondaryAxisLocal, toRotation * secondaryAxisLocal, axisWorld);
}

void RotatingHandle::OnCreate() {
    MovingHandle::OnCreate();
    axis = rotationAxis == Axis::X ? kRight : rotationAxis == Axis::Y ? kUp : kForward;
    startingRotation = Rotation();
    startingLocalRotation = GetObject().LocalRotation();
}

void RotatingHandle::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    ImmobileGrabbable::AttachTo(owner, attachPoint);
    if (currentHand) {
        startingHandPosition = currentHand->Position();
        startingHandRotation = currentHand->Rotation();
    }
    if (autoReverse) angle = 0.0f;
    startingAngle = lastAngle = lastSnapInputAngle = angle;
    resetLastPosition = true;
    // Keeps a handle that is taken at its completing limit from completing at once.
    nextCompletedTime = Time::Now() + 0.15f;
}

void RotatingHandle::OnFrame() {
    ImmobileGrabbable::OnFrame();
    UpdateMovementSound(rotateSound, EulerAngles(GetObject().LocalRotation()), 0.05f, 10.0f);
}

float RotatingHandle::InputAngle() const {
    const Vec3 worldAxis = startingRotation * axis;
    if (inputMode == InputMode::HandRotation) {
        // Moving the axis's components round by one gives a direction perpendicular to it: for Z,
        // (0, 0, 1) becomes (0, 1, 0).
        return startingAngle +
               GetAngle(startingHandRotation, currentHand->Rotation(), worldAxis, {axis.y, axis.z, axis.x});
    }
    return startingAngle + GetAngle(startingHandPosition - Position(), HandPosition() - Position(), worldAxis);
}

float RotatingHandle::Snap(float input) {
    if (rotationSnapDegrees <= 0.0f) return input;
    // A new step needs almost a whole step of motion since the last, so a trembling hand does not
    // flip it back and forth. With steps of 30 and no offset, an input of 50 snaps to 60, and the
    // next step needs over 29.25 degrees of further motion.
    if (!locked && (firstSnap || std::abs(DeltaAngle(input, lastSnapInputAngle)) > 0.975f * rotationSnapDegrees)) {
        snapAngle = rotationSnapDegrees * Round((input - snapAngleOffset) / rotationSnapDegrees) + snapAngleOffset;
        lastSnapInputAngle = input;
        firstSnap = false;
        OnHandleSnapTurned.Raise(*this, std::fmod(snapAngle - snapAngleOffset + 360.0f, 360.0f));
    }
    return LerpAngle(angle, snapAngle, Time::Delta() * 20.0f);
}

bool RotatingHandle::ApplyLimits() {
    // With the margin, an angle that only creeps up on a step at the limit still counts as there:
    // a limit of 180 is reached at 179.5.
    constexpr float kMargin = 0.5f;
    const float lower = rotationLimitMin + kMargin;
    const float upper = (locked ? rotationLimitLocked : rotationLimitMax) - kMargin;
    angle = Clamp(angle, lower, upper);
    return (completeOnMaxLimit && angle >= upper) || (completeOnMinLimit && angle <= lower) ||
           angle >= completeOnAngleGreaterThan || angle <= completeOnAngleLessThan;
}

void RotatingHandle::UpdateHeld() {
    completed = false;
    angle = Snap(InputAngle());
    if (rotationLimited && ApplyLimits()) {
        if (locked) {
            PlaySound(State::Closed, Position(), 1.0f);
            return DetachFromHandle();
        }
        if (Time::Now() > nextCompletedTime) Complete();
    }
    // Must come before TurnTowards, which overwrites `lastAngle`.
    const float change = DeltaAngle(lastAngle, angle);
    OnHandleTurned.Raise(*this, change, change > 0.0f);
    TurnTowards(angle, 30.0f);
}

void RotatingHandle::UpdateReleased() {
    constexpr float kRate = 15.0f;
    if (completed) return TurnTowards(rotateToAfterCompletion, kRate);
    if (autoReverse) return TurnTowards(0.0f, kRate);
    if (rotationSnapDegrees > 0.0f) angle = LerpAngle(angle, snapAngle, Time::Delta() * kRate);
    TurnTowards(angle, kRate);
}

void RotatingHandle::TurnTowards(float target, float rate) {
    const Quat rotation = AngleAxis(target, axis) * startingLocalRotation;
    // At 60 frames a second, a rate of 30 covers half of the remaining turn in a frame, and 15 a
    // quarter.
    GetObject().SetLocalRotation(Lerp(GetObject().LocalRotation(), rotation, Time::Delta() * rate));
    lastAngle = angle;
}

void RotatingHandle::Complete() {
    DetachFromHandle();
    Log::Error("COMPLETED");
    completed = true;
    EnableHandle(false);
    PlaySound(State::Opened, Position(), 1.0f);
    if (completedActions) {
        Log::Info("[RotatingHandle] rotating handle opened! Starting actions: {}", completedActions->Name());
        completedActions->StartActions();
    }
    OnHandleCompleted.Raise(*this);
}

}  // namespace qh
