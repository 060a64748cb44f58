#pragma once

#include "engine/base/math/curve.h"
#include "game/body/tracked/tracked_body.h"

namespace qh {

class Holster;
struct IKControllerHand;
class LimbIK;

/// A body outside the networked chain that can pull each hand onto a thigh holster: a limb solver reaches for it
/// after the full-body solve, which the arm controllers' forced pose has already bent that way.
class TrackedBodyHolster : public TrackedBody {
public:
    static void Describe(Type<TrackedBodyHolster>& type);

    /// Where the hand rests at the holster, moved along `offsetAnimationAxis` as the weight grows.
    Vec3 GetHolsterTargetPosition(const Holster& holster, float weight) const;
    Quat GetHolsterTargetRotation(const Holster& holster, const IKControllerHand& ikController) const;

    bool holsterLeft = false;  ///< hold that hand at its holster
    bool holsterRight = false;
    float holsterSmoothTime = 0.3f;       ///< seconds for a weight rising; half of it falling
    Vec3 offsetAnimationAxis = kForward;  ///< in the holster's frame
    Curve offsetAnimation;                ///< metres along the axis, by holster weight
    Ref<Holster> leftHolster;
    Ref<Holster> rightHolster;
    Ref<LimbIK> leftHandIK;  ///< its weight is the holster weight
    Ref<LimbIK> rightHandIK;
    float leftHolsterVel = 0.0f;
    float rightHolsterVel = 0.0f;

protected:
    void OnStart() override;
    void UpdateIKTargets() override;
    void AfterBodyIK() override;

private:
    Ref<LimbIK> AddLimbIK(bool left) const;
};

}  // namespace qh
