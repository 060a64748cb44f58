#pragma once

#include "engine/base/math/curve.h"
#include "game/core/types/weapon_type.h"
#include "game/hands/grabbable.h"

namespace qh {

class BulletCasing;
class ChamberSlot;
class Material;

/// What the holder of a gun tells the other clients. The values travel.
enum class WeaponMsg { Undefined = -1, ReloadStart, ReloadFinish, WeaponSpin, WeaponSpinStop, WeaponOverheat };

enum class ReloadStep { None, NeedsReload, ChamberOut, ReloadFinshed };

/// The base of every gun. The holder's client works its parts and decides when it fires; every client then launches a
/// bullet from its own copy. Each of its duties has a source file: firing, reloading and handling.
class Weapon : public Grabbable {
public:
    enum class GripState { FirmGrip, LooseGrip };
    /// Open while cartridges go in, and Closable after that.
    enum class ChamberState { Open, Opening, Closed, Closing, Closable };

    static void Describe(Type<Weapon>& type);

    // Firing.

    /// One shot, or a click. Bots and recordings, which have no hand, call it directly.
    virtual void Fire();
    /// A shot on this client alone. `ownerViewID` names the shooter's avatar, or is -1.
    void OnFireProjectile(Vec3 hitPoint, int ownerViewID);
    /// Uses no bullet.
    void DebugFireProjectile();
    /// The shot itself, ammunition and recoil aside, from the muzzle at the point: through the room, so that every
    /// client sees it and counts it.
    void SendProjectile(Vec3 hitPoint);
    virtual bool ShouldDryFire() const;

    int GetDamage() const;
    float ProjectileSpeed() const { return projectileSpeed; }
    Ref<Object> Muzzle() const { return cachedMuzzleTransform; }
    Vec3 MuzzlePosition() const { return cachedMuzzleTransform ? cachedMuzzleTransform->Position() : Position(); }
    bool IsEmpty() const { return bullets < 1; }

    // Reloading.

    virtual bool CanReload() const { return true; }
    virtual bool NeedsReload(bool onlyIfEmpty) const;
    /// Queued, the chamber opens, loads and closes by itself; otherwise the gun is full at once.
    virtual void AutoReload(bool queued);
    ChamberState GetChamberState() const { return chamberState; }
    /// Thumbed back, or drawn back by the stick: the next pull fires at a touch.
    bool HammerCocked() const { return hammerCocked; }

    /// An active cartridge: a free one if there is any. Null for a gun that has none.
    Ref<BulletCasing> NextBullet();
    void ReleaseBullet(BulletCasing& cartridge);
    void HideBullet(BulletCasing& cartridge);

    // Handling.

    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;
    bool IsGrabbable() const override;
    /// From a hand it flies to the holster on that side; from a body it is there at once, and refilled.
    virtual void AutoHolster(bool playSounds);
    /// Shows or hides it, without deactivating it. Hidden, it does nothing.
    void SoftEnable(bool enable);
    /// Active, full, closed and cool.
    virtual void ResetWeapon();
    virtual void PowerUp(bool enabled);

    bool SoftEnabled() const { return softEnabled; }
    bool IsGripped() const { return gripState == GripState::FirmGrip; }
    bool IsOverheated() const { return overheated; }
    bool IsFirstPersonWeapon() const { return currentAttachPoint && currentAttachPoint->IsFirstPerson(); }
    HandID WhichHand() const;
    Ref<NetView> View() const { return netView; }

    /// The first four are raised only for a gun that a person carries.
    static inline Event<Weapon&, Vec3, Vec3> OnWeaponFired;  ///< from where and which way; on the shooter's client
    static inline Event<Weapon&, ReloadStep> OnWeaponReload;
    static inline Event<Weapon&, Ref<AttachPoint>, bool> OnWeaponHolstered;  ///< on every attach; false for a hand
    static inline Event<Weapon&, bool> OnWeaponPoweredUp;
    static inline Event<Weapon&> OnWeaponDropped;
    static inline Event<Weapon&, bool> OnGripChanged;  ///< true for loose
    static inline Event<Weapon&> OnSpinWeapon;

    // What content sets. Angles are local, in degrees.

    WeaponType weaponType = WeaponType::Undefined;
    int damage = 10;
    int maxBullets = 6;  ///< as many as there are chamber slots
    int bullets = 6;
    Ref<Object> bulletPrefab;
    Ref<Object> muzzleFlashFXPrefab;
    bool automaticFire = false;
    float roundsPerMinute = 120.0f;

    Vec2 triggerThreshold{0.3f, 0.7f};  ///< re-arms at or below x, and fires at or above y
    Vec3 triggerUnpressedAngles = kZero;
    Vec3 triggerDepressedAngles{20.0f, 0.0f, 0.0f};
    Vec3 hammerForwardAngles{25.5f, 0.0f, 0.0f};
    Vec3 hammerBackAngles{-20.0f, 0.0f, 0.0f};
    bool enableHammerFidgeting = false;  ///< the thumbstick works the hammer
    float hammerThreshold = 0.9f;        ///< the stick's travel that cocks it

    bool hasRecoil = true;
    Vec3 recoilPositionOffset{0.0f, 0.02f, -0.025f};  ///< metres, in the hand's frame
    Vec3 recoilRotationOffset{-4.0f, 0.0f, 0.0f};
    Curve recoil{{{0.0f, 0.0f}, {0.004f, 0.75f}}};  ///< the weight of those two, over seconds

    Curve chamberRotation;  ///< degrees of roll over the trigger's travel; its value at 1 is one step
    Curve chamberSpin;
    float chamberOpenSpeed = 0.1f;  ///< seconds for the swing, either way
    Vec3 chamberOutAngles{0.0f, 0.0f, 66.0f};
    Ref<Object> loadingBulletPrefab;     ///< the cartridge
    float cartridgeReloadDelay = 0.25f;  ///< real seconds before fresh ones go in
    float bulletInsertDelay = 0.2f;      ///< seconds that one takes to slide in
    bool hideLoadedBullets = true;
    bool autoReload = true;  ///< an empty gun refills when it is fired
    bool allowReloadQueueing = true;

    bool allowHolstering = true;
    bool allowDropping = false;
    float autoDestroySecs = 15.0f;  ///< after a drop; 0 for never
    float looseGripAngle = 30.0f;
    bool canOverheat = false;
    int shotsToOverheat = 4;

    SoundRef shootSounds, dryFireSounds, hammerClickSound, hammerReverseClickSound;
    SoundRef bulletLoadSound, bulletEjectSound, chamberOutSound, chamberInSound;
    SoundRef autoHolsterSound, firmGripSound, looseGripSound, overheatingSound;
    std::string hapticsShoot = "default_shoot";
    std::string chamberOutHaptics = "hellfire_chamberout";

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override { InitialLoadOut(); }
    void OnFrame() override;
    void OnLateFrame() override;
    void OnDisable() override;
    void OnPreDestroy() override;
    void OnDestroy() override;

    virtual void InitTransforms();
    virtual void InitMaterials();
    virtual void InitialLoadOut();

    virtual void UpdateTrigger();
    virtual void CheckTrigger();
    /// Also re-arms the trigger.
    virtual bool CanFire();
    /// May refill the gun.
    virtual bool CheckAmmo();
    virtual void FireBullet();
    virtual void DryFire();
    virtual void ResetTrigger();
    virtual void ApplyRecoil();
    virtual void UpdateRecoil();
    virtual void ReleaseLastFX(Ref<Object> effect);
    bool IsTriggerPulled() const { return TriggerTravel() >= currentTriggerThreshold.y; }
    Routine ReturnHammerForward(float time, Ref<Object> part, Vec3 backAngles, Vec3 forwardAngles);
    /// Keeps the runtime from overwriting a hand's recoil.
    void EnableLateUpdate(bool enable);
    void SendWeaponFiredEvent(Vec3 position, Vec3 direction);
    /// Takes a bullet from the pool at the muzzle and sends it at the point, on this client; needs the muzzle.
    void LaunchBullet(Vec3 hitPoint, Ref<AvatarBase> cause);
    Vec3 AimPoint() const;
    /// For a shot that names its shooter: whether the client that sent the call now running plays that avatar.
    bool IsSentByShooter(int ownerViewID) const;

    virtual void SetupReloadGestures(Ref<AttachPoint> attachPoint);
    virtual void OnHandGesture(Hand& hand, GestureDir dir, float strength);
    virtual void UpdateChamber();
    virtual void RotateChamber(bool dryFired);
    /// After a real shot the slot at the chamber index is fired, which leaves only its case to be seen, and the index
    /// moves on; after a dry fire, or past the last slot, nothing.
    void SpendChamberSlot(bool dryFired);
    virtual void CheckCasualModeReload();
    /// `vel` is the strength of the gesture; `time` only travels in the message.
    virtual void StartReload(float vel, float time);
    virtual void EjectSpentCartridges();
    virtual void QueueReload();
    virtual void FinishReload();
    void ReloadBullets();
    void SendWeaponReloadEvent(ReloadStep step);

    virtual void SubscribeToEvents(bool subscribe);
    virtual void FirmGrip();
    virtual void LooseGrip();
    virtual void CheckDropping();
    virtual void StartSpinWeapon() {}
    virtual void StopSpinWeapon() {}
    virtual void UpdateSpinWeapon(float /*angle*/) {}
    virtual void HandleOverheating();
    virtual void Overheat();
    virtual void VisualOverheat();
    /// Lights the chamber's own material as hot as `overheatValue` says.
    void ShowHeat();
    virtual void OnStartPowerup() {}
    virtual void OnFinishPowerup() {}
    virtual void OnPlayerDied(Ref<AvatarBase> /*avatar*/, Vec3 /*hitVector*/) {}
    virtual void OnPlayerRespawned(Ref<AvatarBase> avatar, bool wasDead);
    virtual void OnNetworkWeaponMsg(int msg, float parm0, float parm1);
    /// To the other clients, if the gun is this one's.
    void SendWeaponMsg(WeaponMsg msg, float parm0 = 0.0f, float parm1 = 0.0f);
    void DelayedAutoDestroy();

    /// It has an owner, and that is no bot.
    bool IsCarriedByPerson() const;
    /// At the part, or at the gun if that is missing.
    void PlayGunSound(SoundRef sound, Ref<Object> part = nullptr);
    /// On the controller of the hand that holds it, if one does.
    void PlayHaptics(std::string_view name) const;
    static void SetAngles(Ref<Object> part, Vec3 angles);

    /// Any of these may be missing.
    Ref<Object> cachedMuzzleTransform, trigger, hammer, ejector, chamber;
    std::vector<Ref<ChamberSlot>> slots;
    std::vector<Ref<Collider>> colliders;

    Ref<Object> currentBulletPrefab;  ///< for guns to keep; the shot launches `bulletPrefab`
    float projectileSpeed = 90.0f;    ///< metres a second
    Ref<Object> muzzleFX;
    SoundRef altDryFireSounds;
    Vec2 currentTriggerThreshold{0.3f, 0.7f};
    bool readyToFire = true;
    float firingRate = 0.5f;   ///< seconds between automatic shots
    float firingTimer = 0.0f;  ///< game time
    float delayBetweenShotsSecs = 0.0f;
    float nextShotTime = 0.0f;  ///< real time
    bool hammerCocked = false;
    bool hammerClickPlayed = false;

    float recoilTime = 0.0f;
    float recoilTimer = 0.0f;
    Vec3 rP = kZero;  ///< this shot's recoil: metres
    Vec3 rR = kZero;  ///< and degrees

    ChamberState chamberState = ChamberState::Closed;
    int chamberIndex = 0;  ///< of the slot that fires next
    float lastChamberAngle = 0.0f;
    float chamberSpinSpeed = 20.0f;  ///< degrees a frame
    float chamberSpinTime = 1.0f;
    bool reloadQueued = false;  ///< the chamber closes when loading ends
    float lastReloadFinished = 0.0f;
    GestureDir openChamberGesture = GestureDir::ReloadLeft;
    GestureDir closeChamberGesture = GestureDir::ReloadRight;
    GestureDir closeChamberMovement = GestureDir::Right;
    GestureDir closeChamberRoll = GestureDir::RollRight;
    GestureDir closeChamberYaw = GestureDir::YawRight;

    GripState gripState = GripState::LooseGrip;
    bool softEnabled = true;
    bool subscribedToEvents = false;
    bool autoHolstering = false;
    bool poweredUp = false;
    int shotsFired = 0;
    float overheatValue = 0.0f;  ///< 1 when it overheats
    bool overheated = false;
    std::shared_ptr<Material> overheatedMaterial;

private:
    void net_FireProjectile(Vec3 hitPoint, int ownerViewID);
    float TriggerTravel() const;
    /// Negative when pulled back; 0 on a gun whose hammer the thumb cannot work.
    float HammerStick() const;
    void HoldHammerCocked(float stick);
    void ThumbHammerBack(float travel);
    void EndMuzzleFlash();

    void MakeCartridges();
    void RefillSlots();
    void SwingEjector(Vec3 from, Vec3 to);
    void SpinChamber(float strength);
    void OnChamberOpen();
    void OnChamberClosed();
    Routine AddBullets(float delay);

    void EnableColliders(bool enable);
    void FlyToHolster(AttachPoint& holster);
    void FinishAutoHolster();
    void CancelAutoHolsterTweens();
    void GameManager_OnWeaponsPoweredUp(bool enabled);

    static inline bool enableLHControllerLateUpdate = true;
    static inline bool enableRHControllerLateUpdate = true;

    FastList<Ref<BulletCasing>> bulletsToLoad;  ///< every cartridge that it owns
    FastList<Ref<BulletCasing>> availBullets;

    Ref<AvatarBase> holsterOwner;
    AttachPointType holsterAttachPoint = AttachPointType::Undefined;
    Tween autoHolsterMove;
    Tween autoHolsterRotate;
};

}  // namespace qh
