/*
 * Turns objects a little each frame through their local rotation. FXAutoRotate and FXSwing add a
 * small turn to the rotation they find, while FXSwing2 works its angle out from the clock and
 * overwrites one axis.
 */
#include "game/presentation/effects/fx_motions.h"

#include "engine/base/math/random.h"

namespace qh {
namespace {

void TurnBy(Object& object, Vec3 degrees) {
    object.SetLocalRotation(Normalized(object.LocalRotation() * Euler(degrees)));
}

}  // namespace

void FXAutoRotate::Describe(Type<FXAutoRotate>& type) {
    QH_FIELDS(type, rotateSpeeds, autoStart);
    QH_METHODS(type, StartFX, StopFX);
}

void FXAutoRotate::OnFrame() {
    if (autoStart || started) TurnBy(GetObject(), rotateSpeeds * Time::Delta());
}

void FXPendulum::Describe(Type<FXPendulum>& type) {
    QH_FIELDS(type, swingSpeed, swingAxis, swingSound);
}

void FXSwing::Describe(Type<FXSwing>& type) {
    QH_FIELDS(type.Base<FXPendulum>(), swingStrength);
}

void FXSwing::OnFrame() {
    runningSecs += Time::Delta();
    const float cosine = std::cos(runningSecs * swingSpeed);
    Vec3 turn = kZero;
    // The step is the derivative of swingStrength * sin(runningSecs * swingSpeed), so the steps
    // add up to that swing: a strength of 1 reaches about 57 degrees.
    turn[AxisIndex()] = cosine * kRadToDeg * swingStrength * swingSpeed * Time::Delta();
    TurnBy(GetObject(), turn);
    // The cosine changes sign where the sine peaks. It starts from 0, which keeps the first frame
    // silent.
    if (cosine * lastCosine < 0.0f) swingSound.PlayAt(Position());
    lastCosine = cosine;
}

void FXSwing2::Describe(Type<FXSwing2>& type) {
    QH_FIELDS(type.Base<FXPendulum>(), swingDegrees);
}

void FXSwing2::OnStart() {
    phase = Random::Range(0.0f, 2.0f * kPi);
}

void FXSwing2::OnFrame() {
    const float angle = std::sin(phase + Time::Now() * swingSpeed) * swingDegrees;
    Vec3 angles = EulerAngles(GetObject().LocalRotation());
    angles[AxisIndex()] = angle;
    GetObject().SetLocalRotation(Euler(angles));
    if (Sign(angle) != Sign(lastAngle)) swingSound.PlayAt(Position());
    lastAngle = angle;
}

}  // namespace qh
