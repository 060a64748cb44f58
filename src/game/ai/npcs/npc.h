#pragma once

#include <string_view>

#include "engine/scene/component.h"

namespace qh {

class AimIK;
class Animator;
class Grabbable;
class LookAtIK;
class SkinnedMeshRenderer;

/// A scripted character that stands in a level and comes alive without any AI: it blinks, looks at what the level
/// scripts give it with small glances away, turns to it on request, and points its hands. It runs on each client
/// alone and has no network state.
class NPC : public Component {
public:
    static void Describe(Type<NPC>& type);

    Ref<Object> LookAtTrackingTransform() const { return lookAtTarget; }
    void SetLookAtTrackingTransform(Ref<Object> target) { lookAtTarget = target; }
    bool RotateToTarget() const { return rotateToTarget; }
    void SetRotateToTarget(bool rotate) { rotateToTarget = rotate; }
    Vec3 LookAtTrackingOffset() const { return lookAtOffset; }
    void SetLookAtTrackingOffset(Vec3 offset) { lookAtOffset = offset; }
    Ref<Object> LeftHandTrackingTransform() const { return leftHandTarget; }
    void SetLeftHandTrackingTransform(Ref<Object> target) { leftHandTarget = target; }
    Ref<Object> RightHandTrackingTransform() const { return rightHandTarget; }
    void SetRightHandTrackingTransform(Ref<Object> target) { rightHandTarget = target; }
    /// Only characters with a look-at solver have one; setting it on others does nothing.
    Vec3 LookAtEyesOffset() const;
    void SetLookAtEyesOffset(Vec3 offset);

    /// Cross-fades to the animator state of that name over 0.25 s.
    virtual void PlayAnim(std::string_view animStateName);
    virtual void SetAllowComments(bool /*allow*/) {}
    virtual void SpawnWeapon() {}
    virtual void EnableBonus(bool /*enable*/, int /*numHits*/) {}
    Ref<Grabbable> GetPickupItem() const { return pickupItem; }

    Ref<SkinnedMeshRenderer> characterMesh;
    int leftEyeBlendIdx = 6;  ///< -1 writes no eyelid weights
    int rightEyeBlendIdx = 7;
    bool enableEyeBlink = true;
    Ref<Object> leftEye, rightEye;
    Vec3 eyeOffsetAngles = kZero;  ///< degrees, after aiming an eye bone
    bool enableEyeGlancing = true;
    Vec2 glanceVariance{-0.1f, 0.1f};         ///< metres in the target's space
    Vec2 glanceTimerVariance{1.0f, 3.5f};     ///< seconds of looking straight between glances
    Vec2 lookAwayTimerVariance{0.25f, 0.6f};  ///< seconds a glance lasts
    float blendWeighting = 15.0f;             ///< easing rate of solver weights and points, per second
    Ref<Object> leftHandTransform, rightHandTransform;
    Ref<Object> lookAtTarget;
    bool rotateToTarget = false;
    float turnRate = 20.0f;
    Ref<Object> leftHandTarget, rightHandTarget;

protected:
    void OnCreate() override;
    void OnLateFrame() override;

    Ref<Object> thisTransform;
    Ref<Animator> animator;
    Ref<LookAtIK> lookAtIK;
    Ref<AimIK> leftHandAimIK, rightHandAimIK;
    Vec3 lookAtOffset = kZero;
    Ref<Grabbable> pickupItem;

private:
    void TrackHand(Ref<AimIK> solver, Ref<Object> target, float step);
    void Glance();
    void AimEyes(Vec3 point);
    void Blink();

    Quat originalLeftEyeRotation = kIdentity, originalRightEyeRotation = kIdentity;
    Vec3 targetPosition = kZero;  ///< the smoothed world look point
    Vec3 glanceOffset = kZero;
    float glanceTimer = 0.0f;
    bool lookAway = false;
    float blinker = 0.0f;  ///< seconds until the next eyelid change
    float timer = 0.0f;
    int weight = 0;  ///< 0 open, 100 shut
    int transweight = 0;
};

}  // namespace qh
