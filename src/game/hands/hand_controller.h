#pragma once

#include <optional>

#include "engine/scene/component.h"
#include "engine/scene/tween/tween.h"
#include "game/hands/hand_types.h"

namespace qh {

class AvatarBase;
class AvatarPlayer;
class Hand;
class Holster;
class LaserPointer;
class Material;
class OrientationRemoteIK;
class Weapon;

/// The scene's one owner of the local player's hands, holsters and controller models. It sits on the tracking space.
/// In a scene without one, every call gives false, null or zero, or does nothing.
class HandController : public Component {
public:
    /// What a change of configuration does to held and holstered items.
    enum class HandConfigurationChange { Nothing = -1, DestroyItems, DropItems, HolsterAndReload };

    struct Pointing {
        Ref<Hand> hand;
        Vec3 position;  ///< where its ray meets the collider
    };

    struct Aim {
        Ref<Hand> hand;
        Ref<Object> transform;
    };

    static void Describe(Type<HandController>& type);

    static bool ReadyToUse() { return instance != nullptr; }
    static bool ReadyToInteractWithWorld() { return instance && instance->shown.hands; }
    static bool HoldingControllers() { return ReadyToInteractWithWorld(); }
    static bool IsMenuMode() { return instance && instance->menuModeEnabled; }
    static bool ControllersVisible() { return instance && instance->shown.controllers; }
    static bool EnableHolsterSounds() { return !instance || instance->enableHolsterSounds; }
    static void SetEnableHolsterSounds(bool enable);

    // Hands, and what points.

    /// Any hand but the left is the right.
    static Ref<Hand> GetHand(HandID handId) { return GetHands()[handId]; }
    static BothHands<Ref<Hand>> GetHands() { return instance ? instance->hands : BothHands<Ref<Hand>>{}; }
    static BothHands<Ref<Object>> GetHandTransforms();
    /// The points from which the hands look for items.
    static BothHands<Ref<Object>> GetGrabTransforms();
    /// The hand on the side of a first-person holster or of any kind of hand; else null.
    static Ref<Object> GetHandTransform(AttachPointType attachPoint);
    static Ref<Object> GetPrimaryFirstPersonHandTransform();
    /// The hand, and the muzzle of its weapon or else its own object.
    static Aim GetWeaponMuzzleOrHandTransform(bool rightHand);
    static HandPose LeftHandPose();
    static HandPose RightHandPose();
    /// Within 10 m. When both hands point at it, the left one counts.
    static std::optional<Pointing> PointingAt(HandSelect hand, Ref<Collider> collider);

    static Ref<Object> LeftController() { return instance ? instance->controllerObjects.left : nullptr; }
    static Ref<Object> RightController() { return instance ? instance->controllerObjects.right : nullptr; }
    static Ref<LaserPointer> LeftLaserPointer() { return instance ? instance->laserPointers.left : nullptr; }
    static Ref<LaserPointer> RightLaserPointer() { return instance ? instance->laserPointers.right : nullptr; }
    static HandID ActiveLaserPointer() { return instance ? instance->activeLaserPointer : HandID::Undefined; }
    static void SetLaserPointerLayer(bool forUI);
    /// Shows the left controller, without its pointer, for the teleport beam to come from.
    static void EnableTeleport(bool enable);

    // Weapons and items.

    static bool HoldingWeapons() { return HoldingControllers() && HasWeapons(); }
    static bool HoldingBothWeapons() { return HasWeapons().left && HasWeapons().right; }
    static BothHands<bool> HasWeapons();
    static BothHands<bool> HasWeaponsInHandsOrHolsters();
    static Ref<Weapon> GetHolsteredWeapon(HandID hand);
    /// A holstered weapon comes before the one in that side's hand.
    static BothHands<Ref<Weapon>> GetWeapons(bool includeHolsteredWeapons);
    static void AutoReloadWeapons();
    /// Puts a local copy into the hand, unless that or its holster holds something.
    static Ref<Object> GiveItem(Ref<Object> itemPrefab, HandID handID);
    static void ForceDryFire(bool enabled);
    static void SetFenceTriggerDryFire(bool leftDryFire, bool rightDryFire);
    static void ApplyDamageHaptics(std::string_view hapticsKey);

    // Input. Each of the first seven reports a press once, to the first who asks.

    static bool AnyButtonDown();
    static bool StartButtonDown();
    static bool BackButtonDown();
    static bool ButtonADown();
    static bool ButtonBDown();
    static bool ButtonXDown();
    static bool ButtonYDown();
    static Vec2 GetJoystick(HandID handId);
    static bool OneGrabTriggerPressed();
    static bool BothGrabTriggersPressed();
    /// Both went down in this very frame.
    static bool BothTriggersPressed();
    static bool BothSticksPressed();
    static bool RightStickPressed();
    static bool CheckResetCamera();

    // What is shown in the hands' place.

    static void ChangeHandConfiguration(bool showHands, bool showControllers, bool showHolsteredWeapons,
                                        HandConfigurationChange change, HandModelChange handModelChange,
                                        std::string_view reason, bool immediate = false);
    static void StoreHandConfiguration();
    /// Once for each store.
    static void RestoreHandConfiguration(std::string_view reason);
    /// By which a caller can tell whether someone else has changed the configuration since.
    static std::string GetLastChangeReason() { return instance ? instance->lastChangeReason : ""; }
    static bool InitHandModels(HandModel handModel);

    static inline Event<> OnHandConfigurationChanged;
    /// Listeners exist for these two, but nothing raises them.
    static inline Event<bool> OnHoldingControllersChanged;
    static inline Event<bool> OnUserPresentChanged;

    bool menuModeEnabled = false;    ///< the hands work without an avatar
    bool debugTrackingMode = false;  ///< the hands ignore the avatar
    float modelFadeTimeSecs = 0.0f;
    Ref<OrientationRemoteIK> orientationRemoteIK;

private:
    struct Configuration {
        bool hands = true;
        bool controllers = false;
        bool weaponsAndHolsters = true;
    };

    static constexpr float MAX_HAND_ALPHA = 1.0f;
    static constexpr std::array kSides{HandID::Right, HandID::Left};

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

    void FindSide(HandID side);
    void DelayedHandControllersLost();
    void OnLocalPlayerSpawned(Ref<AvatarBase> player, Vec3 position, Vec3 forward);
    void UpdateOwner();
    void ShowTrackedControllersOnly();
    void ChooseLaserPointer();

    void ChangeItems(HandConfigurationChange change);
    void PutAway(HandID side, bool holsterWeapon);
    void ShowControllers(bool show);
    void ShowHands(bool show, bool immediate, bool isSkeleton);
    void ShowFirstPersonBody(bool show, bool isSkeleton);
    void ShowWeaponsAndHolsters(bool show);
    void SetHandsActive(bool active);
    void HideHandModels();
    void OnUpdateHandsAlpha(float alpha);

    static inline Ref<HandController> instance;

    Ref<AvatarPlayer> owner;
    BothHands<Ref<Hand>> hands;
    BothHands<Ref<Holster>> holsters;
    Ref<Object> holsterParent;
    bool enableHolsterSounds = true;

    BothHands<Ref<Object>> controllerObjects;
    BothHands<Ref<LaserPointer>> laserPointers;
    HandID activeLaserPointer = HandID::Undefined;

    BothHands<Ref<Object>> handObjects;  ///< the meshes that the hands wear
    std::shared_ptr<Material> handsMaterial;
    Tween handFadeTween;
    Configuration shown;
    std::optional<Configuration> stored;
    std::string lastChangeReason;
};

}  // namespace qh
