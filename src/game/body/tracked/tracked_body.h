#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/humanoid.h"
#include "engine/base/math/curve.h"
#include "engine/scene/component.h"
#include "game/body/body_types.h"
#include "game/body/ik_controller_hand.h"
#include "game/hands/hand_types.h"

namespace qh {

class Animator;
class BodyAnimatedLocomotion;
class Eyes;
class FullBodyIK;
class GroundIK;
class RotationLimit;

/// The base of the body chain: a humanoid posed by the full-body solver from a centre-eye and two hand proxies under
/// a camera-rig proxy, with aiming modes, gestures and hand poses.
///
/// Its model is the child that carries the animator (see the template Humanoid/Body). At start it makes, under its
/// own object, "Camera Rig Proxy" with "CenterEyeProxy", "LeftHandProxy", "RightHandProxy", "LeftHandLock" and
/// "RightHandLock", and the solver's targets "Head Target", "Left Arm Target" and "Right Arm Target". The model's hand
/// bones must each have a child "LeftHandAnchor" or "RightHandAnchor".
class TrackedBody : public Component {
public:
    static void Describe(Type<TrackedBody>& type);

    /// A gesture's name in menus; "Unkown" for what is none.
    static std::string_view GetDisplayNameForGesture(Gesture gesture);
    /// Its clip's name, or empty with an error for what is none.
    static std::string_view GetAnimationNameForGesture(Gesture gesture);

    /// Poses each hand on its animator layer; `Undefined` leaves a hand as it is.
    void SetHandPoses(HandPose left, HandPose right);
    void SetLookAtTarget(Ref<Object> target);
    /// Null without an animator or without that bone.
    Ref<Object> GetAvatarTransform(HumanoidBone bone) const;
    /// Seconds of the gesture's clip, 0 when the controller has none.
    float GetLengthOfGestureAnimation(Gesture gesture) const;
    void PlayGesture(Gesture gesture);
    void StopGesture();
    /// Showing resets the pose first.
    void ShowModels(bool to);
    /// Puts the model back as it was authored, at the body's pose.
    void ResetPose();
    /// Measures the model's neck height.
    void SampleModel();
    /// Take the hand's lock point back under the camera-rig proxy once its lock has faded.
    void OnLeftHandUnlocked();
    void OnRightHandUnlocked();

    /// The model object: the animator's.
    Ref<Object> Model() const;
    bool IsInitialized() const { return initiated; }
    bool IKEnabled() const { return enableIK; }
    float IKWeight() const { return ikWeight; }
    bool IsVisible() const { return isVisible; }
    bool rotationLimitsEnabled() const { return ikMode == IKMode::Normal; }

    // Found or made at start, and read by the layers above and the avatar.
    Ref<Animator> animator;
    Ref<FullBodyIK> ik;
    Ref<BodyAnimatedLocomotion> locomotion;
    Ref<Object> centerEyeProxy;
    Ref<Object> leftHandProxy;
    Ref<Object> rightHandProxy;
    Ref<Object> cameraRigProxy;
    float headIKTargetHeight = 0.0f;  ///< metres of the head target above the root bone this frame, before clamping
    bool isAlive = false;

    HeadIKTarget headIKTarget = HeadIKTarget::HeadTargetAnimated;
    float blendIKTime = 0.1f;           ///< seconds to blend the IK weight fully in or out
    float swivelOffset = 0.0f;          ///< degrees of leg swivel, standing
    float swivelOffsetCrouched = 0.0f;  ///< and with the head at the body's root
    Curve stretchCurve;                 ///< given to the limbs of a solver made at start
    IKControllerHand ikControllerLeftHand;
    IKControllerHand ikControllerRightHand;
    bool groundingEnabled = false;  ///< feet on the ground while shown
    bool enableIK = true;
    float cameraHeight = 1.78f;  ///< metres: the player's eyes, and the highest the head target goes above the root
    IKMode ikMode = IKMode::Normal;
    Ref<Eyes> eyes;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

    /// Places the head target from the centre-eye proxy, clamps its height and updates both arms.
    virtual void UpdateIKTargets();
    /// Runs after each solve.
    virtual void AfterBodyIK();

    void ApplyIKMode();
    /// Turns the hand bone's anchor child so that what it holds takes the tracked hand's rotation.
    void OrientHandAnchor(Object& hand, std::string_view name, Vec3 rotationOffset);

    Ref<GroundIK> grounder;
    Ref<Object> leftHandLock;
    Ref<Object> rightHandLock;
    Ref<RotationLimit> leftHandLimit;
    Ref<RotationLimit> rightHandLimit;
    Ref<Object> headTarget;
    Ref<Object> leftArmTarget;
    Ref<Object> rightArmTarget;

    Vec3 neckModel{0.0f, -0.25f, 0.0f};  ///< the neck's pivot from the eye, for the three-axis head
    Vec3 headLocalPosition = kZero;      ///< the head bone in the centre-eye proxy's space
    Quat headLocalRotation = kIdentity;
    Vec3 headRelToCenterEyePos = kZero;
    float modelNeckHeight = 0.0f;  ///< metres of the head bone above the root bone
    bool initiated = false;
    bool isVisible = false;
    float ikWeight = 0.0f;
    float spineYOffset = 0.0f;  ///< degrees of yaw that the aiming modes add to spine and chest
    bool doingGesture = false;
    float gestureWeight = 0.0f;
    float gestureV = 0.0f;
    HandPose lastLeftPose = HandPose::Undefined;
    HandPose lastRightPose = HandPose::Undefined;
    std::vector<Ref<Object>> children;  ///< every object of the model, the model first
    std::vector<std::string> childNames;
    std::vector<Vec3> defaultLocalPositions;
    std::vector<Quat> defaultLocalRotations;
    bool loggedException = false;
};

}  // namespace qh
