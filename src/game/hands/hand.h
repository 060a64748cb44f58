#pragma once

#include "engine/audio/sound.h"
#include "engine/xr/controllers.h"
#include "game/hands/attach_point.h"
#include "game/hands/orientation_tracker.h"
#include "game/hands/pose_lock.h"

namespace qh {

class Animator;
class AvatarPlayer;
class HandVolume;
class Holster;
class NetView;
class ParticleSystem;
class Weapon;

/// One tracked hand of the local player: it reads its controller, grabs, holsters and throws, and poses its model.
class Hand : public AttachPoint {
public:
    static void Describe(Type<Hand>& type);

    /// The grip closes above the first, and opens below the second.
    static constexpr float grabThreshold = 0.5f;
    static constexpr float dropThreshold = 0.15f;

    // Holding things.

    /// Gives the item back if it is a weapon.
    Ref<Weapon> PickupItem(Ref<Grabbable> item);
    /// Throws it as the hand moves. The grip must open before the next grab.
    void DropCurrentItem();
    void HolsterWeapon(Ref<Holster> into);
    /// Draws whatever the holster holds, wherever the hand is.
    void AutoGrabWeapon();
    void Attach(Grabbable& item) override;
    /// Metres a second.
    Vec3 GetThrowForce() const;

    Ref<Weapon> CurrentWeapon() const;
    bool HoldingWeapon() const { return CurrentWeapon() != nullptr; }
    bool HasWeaponOrHolsteredWeapon() const;
    bool IsGrabbingItem() const { return currentItem && GetGrabTrigger() > dropThreshold; }
    bool IsGrabbingWeapon() const { return HoldingWeapon() && GetGrabTrigger() > dropThreshold; }
    bool CanGrabItem() const { return !currentItem && GetGrabTrigger() > dropThreshold; }
    bool IsDroppingItem() const { return currentItem && GetGrabTrigger() < dropThreshold; }
    HandBounds GetHandBounds() const { return handBounds; }
    bool CanUseHands() const;

    HandID LeftOrRight() const { return hand; }
    Ref<AvatarPlayer> Owner() const { return owner; }
    /// Also gives the hand the owner's holster on its side.
    void SetOwner(AvatarPlayer& avatar);
    bool OwnerIsDead() const;

    /// Whether a gun in this hand clicks instead of firing.
    bool ForceDryFire() const;
    void SetForceDryFire(bool force) { forcingDryFire = force; }
    bool FenceDryFire = false;

    void CheckHighFives();
    /// Only the volume that started the trail can end it.
    void EnableTrail(Ref<HandVolume> volume, bool enable);

    // The controller. "Down" and "Up" are this frame's edges, as are the start, A and B buttons.

    float GetGrabTrigger() const;
    float GetTrigger() const;
    Vec2 GetJoystick() const;
    bool GetJoystickTouch() const;
    bool GetButtonJoystick() const;
    bool GetButtonJoystickDown() const;
    bool GetButtonJoystickUp() const;
    bool GetThumbUp() const;
    bool GetIndexPointing() const;
    bool GetIsMakingAFist() const { return IsGrabTriggerPressed(); }
    bool IsGrabTriggerPressed() const { return GetGrabTrigger() > grabThreshold; }
    bool AnyButtonDown() const;
    bool AnyTriggerDown() const;
    bool GetButtonStart() const { return WentDown(Button::Start); }
    bool GetButtonA() const { return WentDown(Button::One); }
    bool GetButtonB() const { return WentDown(Button::Two); }
    bool GetButtonAPressState() const { return IsHeld(Button::One); }
    bool GetButtonBPressState() const { return IsHeld(Button::Two); }
    /// In tracking space.
    Quat GetLocalControllerOrientation() const;
    bool HandOnController() const;

    // Motion and gestures.

    const PositionalInfo& Info() const { return motion.Info(); }
    /// The frames that the motion is taken over, oldest first.
    std::span<const HandMotion::Sample> MotionWindow() const { return motion.Window(); }
    bool IsMovingSlowEnoughToSleep() const;
    bool IsMovingFastEnoughToWake() const;
    /// Of the last frame in which the hand was followed.
    GestureDir PositionGesture() const { return positionGesture; }
    GestureDir RotationGesture() const { return rotationGesture; }

    /// Raised in every frame of a gesture, with its strength.
    Event<Hand&, GestureDir, float> OnGesture;
    Event<Hand&, GestureDir, float> OnReloadGesture;
    Event<Hand&> OnShakeGesture;
    Event<Hand&> OnRotationShakeGesture;

    // The model.

    /// Builds the model on first use. Gives the object of the mesh that it now shows, or null.
    Ref<Object> InitHandModel(HandModel model);
    bool CheckHandModel(HandModel model) const { return model == currentHandModel; }
    Ref<Object> GetHandModel() const { return handModelObject; }
    /// The pose that other players see.
    HandPose GetHandPose() const { return networkPose; }
    bool GetFist() const { return isFistClosed && !GetIndexPointing(); }
    void ResetHandPose();
    /// Takes the model off the tracked hand, and holds it to `handle` below `parent`.
    void LockPoseableHand(Object& parent, Ref<Object> handle, const PoseLocks& poseLocks,
                          std::span<const HandOffset> handOffsets, Ref<NetView> movingHandleView);
    void UnlockPoseableHand();

    Ref<Object> handModelHandle;  ///< the model's point that grips
    Ref<Object> fingersHandle;    ///< the model's point from which items are looked for

    bool leftHand = false;
    Controller controller = Controller::RightRemote;
    InputModel inputModel = InputModel::Remote;  ///< Standalone from the start step on

    // What content sets.

    HandID hand = HandID::Undefined;
    Ref<Object> handModelPrefab;
    std::string closedFistHaptics = "closed_fist";
    std::string dropItemHaptics = "drop_item";
    SoundRef highFiveSound;
    Ref<Object> highFiveFXPrefab;
    std::string highFiveHaptics = "high_five";
    float timeBetweenHighFivesSecs = 0.25f;
    bool useGestures = true;
    bool enableDebugTracking = false;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    static constexpr int AVERAGING_WINDOW_FRAMES = 5;
    static constexpr float CONTROLLER_SWAY_FACTOR = 0.0f;

    void RecalculateHandBounds();
    void CheckGrab();
    void CheckUnholster(bool grab);
    void CheckHolsterWeapon();
    void HighFive(AttachPoint& other);
    void EmitTrail(bool emit);

    bool IsRemote() const { return inputModel == InputModel::Remote; }
    bool IsHeld(Button button) const { return !IsRemote() && Controllers::IsHeld(controller, button); }
    bool WentDown(Button button) const { return !IsRemote() && Controllers::WentDown(controller, button); }
    bool IsTouched(Touch touch) const { return Controllers::IsTouched(controller, touch); }
    bool UsesTouchpad() const;
    Button JoystickButton() const { return UsesTouchpad() ? Button::Touchpad : Button::Stick; }

    void DetectGestures();
    void DetectOrientationGestures();
    void PauseGestures(Ref<AvatarBase> avatar, bool pause);
    /// The local player's death or respawn: gestures pause or go on, and the hand is emptied.
    void OnDiedOrRespawned(Ref<AvatarBase> avatar, bool died);
    void DrawDebugTrail() const;

    void BuildHandModel();
    void UpdateAnimation();
    void PoseFingers(bool index, bool thumb);
    void ChooseEmptyPose(bool index, bool thumb);
    Routine UpdateAngularPoseLock(HandModelLock lock);
    Routine UpdateLinearPoseLock(HandModelLock lock);

    Ref<AvatarPlayer> owner;
    Ref<Holster> holster;
    HandBounds handBounds = HandBounds::None;
    bool allowPickup = true;
    bool lastEnableWeapons = false;
    bool holsterHapticsPlayed = false;
    bool forcingDryFire = false;

    float nextHighFiveTime = 0.0f;
    float lastHighFiveTime = 0.0f;
    Ref<AttachPoint> lastHighFiveHand;
    Ref<HandVolume> currentHandVolume;
    std::vector<Ref<ParticleSystem>> handParticles;

    Ref<Object> cameraTransform;  ///< the rig, in which the hand's local position is measured
    HandMotion motion;
    bool gesturesPaused = false;
    float nextGestureCheck = 0.0f;
    GestureDir positionGesture = GestureDir::Invalid;
    GestureDir rotationGesture = GestureDir::Invalid;
    OrientationTracker remoteControllerTracker{AVERAGING_WINDOW_FRAMES, CONTROLLER_SWAY_FACTOR};
    OrientationGestures remoteGestures;

    Ref<Object> handModelObject;
    Ref<Object> currentHandMesh;
    HandModel currentHandModel = HandModel::Undefined;
    Ref<Animator> animator;
    HandPose handPose = HandPose::Open;
    HandPose networkPose = HandPose::Open;
    bool isFistClosed = false;
};

}  // namespace qh
