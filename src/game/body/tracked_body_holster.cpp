/*
 * Works out where a hand goes on a holster, from the holster's pose and an animated offset whose
 * axis and curve are registered fields. The start, target update and after-solve steps call the
 * base body's version first.
 */
#include "game/body/tracked_body_holster.h"

#include "engine/animation/ik/limb_ik.h"
#include "engine/base/unbuilt.h"
#include "game/hands/holster.h"

namespace qh {

void TrackedBodyHolster::Describe(Type<TrackedBodyHolster>& type) {
    type.Base<TrackedBody>()
        .Field("holsterLeft", &TrackedBodyHolster::holsterLeft)
        .Field("holsterRight", &TrackedBodyHolster::holsterRight)
        .Field("holsterSmoothTime", &TrackedBodyHolster::holsterSmoothTime)
        .Field("offsetAnimationAxis", &TrackedBodyHolster::offsetAnimationAxis)
        .Field("offsetAnimation", &TrackedBodyHolster::offsetAnimation);
}

Vec3 TrackedBodyHolster::GetHolsterTargetPosition(const Holster& holster, float weight) const {
    const Quat rotation = holster.Rotation();
    // Both offsets are turned by the holster's rotation, so they follow it as it tilts. The weight
    // goes to the curve unclamped. With no rotation, position (0, 1, 0), hand offset (0, 0, 0.1),
    // axis (1, 0, 0) and a curve value of 0.05, the result is (0.05, 1, 0.1).
    return holster.Position() + rotation * holster.handPositionOffset +
           rotation * offsetAnimationAxis * offsetAnimation.Evaluate(weight);
}

Quat TrackedBodyHolster::GetHolsterTargetRotation(const Holster& /*holster*/,
                                                  const IKControllerHand& /*ikController*/) const {
    Unbuilt();
    return kIdentity;
}

void TrackedBodyHolster::OnStart() {
    TrackedBody::OnStart();
    Unbuilt();
}

void TrackedBodyHolster::UpdateIKTargets() {
    TrackedBody::UpdateIKTargets();
    Unbuilt();
}

void TrackedBodyHolster::AfterBodyIK() {
    TrackedBody::AfterBodyIK();
    Unbuilt();
}

Ref<LimbIK> TrackedBodyHolster::AddLimbIK(bool /*left*/) const {
    Unbuilt();
    return nullptr;
}

}  // namespace qh
