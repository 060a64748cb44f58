/*
 * Sets a gun up, works it each frame for the client that holds it, and passes the holder's
 * reloads, spins and overheating on to the other clients. OnCreate finds the parts and derives the
 * timings, each enable resets the gun, and the load-out at the start fills it. OnFrame then
 * chooses by grip between working the trigger and chamber, checking for a drop, and loosening the
 * grip. SendWeaponMsg and OnNetworkWeaponMsg are the two ends of one channel, so a new message
 * needs a case in the latter.
 */
#include "game/weapons/weapon.h"

#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "game/app/game_switch.h"
#include "game/avatar/avatar_base.h"
#include "game/hands/hand.h"
#include "game/hands/haptics_manager.h"
#include "game/match/game_mode.h"
#include "game/presentation/visibility/lod_tools.h"
#include "game/weapons/bullet_casing.h"
#include "game/weapons/bullets/bullet.h"
#include "game/weapons/chamber_slot.h"

namespace qh {

void Weapon::Describe(Type<Weapon>& type) {
    QH_FIELDS(type.Base<Grabbable>(), weaponType, damage, maxBullets, bullets, bulletPrefab, muzzleFlashFXPrefab,
              automaticFire, roundsPerMinute, delayBetweenShotsSecs, triggerThreshold, triggerUnpressedAngles,
              triggerDepressedAngles, hammerForwardAngles, hammerBackAngles, enableHammerFidgeting, hammerThreshold,
              hasRecoil, recoilPositionOffset, recoilRotationOffset, recoil, chamberRotation, chamberSpin,
              chamberOpenSpeed, chamberOutAngles, loadingBulletPrefab, cartridgeReloadDelay, bulletInsertDelay,
              hideLoadedBullets, autoReload, allowReloadQueueing, allowHolstering, allowDropping, autoDestroySecs,
              looseGripAngle, canOverheat, shotsToOverheat, shootSounds, dryFireSounds, hammerClickSound,
              hammerReverseClickSound, bulletLoadSound, bulletEjectSound, chamberOutSound, chamberInSound,
              autoHolsterSound, firmGripSound, looseGripSound, overheatingSound, hapticsShoot, chamberOutHaptics);
    type.Remote("OnFireProjectile", &Weapon::net_FireProjectile, Sender::Anyone)  // who runs the avatar named
        .Remote("OnNetworkWeaponMsg", &Weapon::OnNetworkWeaponMsg, Sender::Owner);
}

void Weapon::OnCreate() {
    Grabbable::OnCreate();
    currentBulletPrefab = bulletPrefab;
    currentTriggerThreshold = triggerThreshold;
    cachedMuzzleTransform = AttachPoint::FindAttachPointTransform(GetObject(), AttachPointType::Muzzle);
    if (!cachedMuzzleTransform) Log::Error("[Weapon] Missing AttachPointType.Muzzle on {}", Name());
    altDryFireSounds = SoundRef::Find("guns/six_shooter_altdryfire");

    InitTransforms();
    LODTools::SetupWeapon(*this);
    InitMaterials();
    MakeCartridges();
    colliders = GetComponentsInChildren<Collider>();  // without the cartridges, which are inactive now

    recoilTime = recoil.EndTime();
    // Without a prefab, or with one that has no Bullet, the default speed in `projectileSpeed`
    // stays.
    if (const Ref<Bullet> bullet = bulletPrefab ? bulletPrefab->GetComponent<Bullet>() : nullptr) {
        projectileSpeed = bullet->bulletSpeed;
    }
    // Seconds between shots: 120 rounds a minute gives 0.5. An automatic gun takes this as its
    // delay, so the delay set in content counts only for the others.
    firingRate = 60.0f / roundsPerMinute;
    if (automaticFire) delayBetweenShotsSecs = firingRate;
}

// Parts are looked for under "body", then "main", then the gun itself. The chamber is a child of
// the ejector, so turning the ejector carries it along. A part that is not found stays null, which
// later code must allow for.
void Weapon::InitTransforms() {
    Ref<Object> root = GetObject().Find("body");
    if (!root) root = GetObject().Find("main");
    if (!root) root = GetObject();
    trigger = root->Find("trigger");
    hammer = root->Find("hammer");
    ejector = root->Find("ejector");
    chamber = root->Find("ejector/chamber");
}

// A gun that is switched off and on again comes back full, closed and cool, whatever state it was
// left in.
void Weapon::OnEnable() {
    Grabbable::OnEnable();
    ResetWeapon();
}

void Weapon::InitialLoadOut() {
    chamberIndex = 0;
    for (const Ref<ChamberSlot>& slot : slots) slot->AddBullet(*this, true);
    bullets = maxBullets;
    // Replaces only the prefab that shots launch; `currentBulletPrefab` was set in OnCreate and
    // keeps the one from before.
    if (const Ref<GameMode> mode = GameMode::Get()) bulletPrefab = mode->GetProjectileOverride(bulletPrefab);
}

void Weapon::OnFrame() {
    if (!softEnabled || !netView) return;
    // Outside a room nobody owns anything, and a gun that was placed in the scene still works.
    if (!IsMine() && (Network::InRoom() || !netView->IsSceneView())) return UpdateSpinWeapon(0.0f);
    // Past this point a hand is needed for the input. Bots have none and call Fire directly.
    if (!currentHand) return;

    // A firm grip is the only case in which the trigger and chamber are worked. Once the grip is
    // let go, a drop is considered only if both the gun and the game switch allow it; otherwise
    // the gun stays and hangs loose.
    if (currentHand->IsGrabbingWeapon()) {
        FirmGrip();
        UpdateTrigger();
        UpdateChamber();
        CheckTrigger();
        CheckCasualModeReload();
    } else if (allowDropping && IsOn(&GameManager::EnableWeaponDropping)) {
        CheckDropping();
    } else {
        LooseGrip();
    }
}

void Weapon::OnLateFrame() {
    // Only the holder's client works out recoil; other copies go straight to the base update.
    if (IsMine()) UpdateRecoil();
    Grabbable::OnLateFrame();
}

void Weapon::OnDisable() {
    Grabbable::OnDisable();
    EndMuzzleFlash();
    // With no method named, this cancels all of the gun's pending calls, so a swing or flight
    // under way never gets its ending. ResetWeapon makes up for that on the next enable.
    CancelCalls();
}

void Weapon::OnPreDestroy() {
    Grabbable::OnPreDestroy();
    EndMuzzleFlash();
}

void Weapon::OnDestroy() {
    Grabbable::OnDestroy();
    SubscribeToEvents(false);
    // Cartridges are objects of their own, so the gun destroys the ones it owns, passing over any
    // that are already gone.
    for (const Ref<BulletCasing>& cartridge : bulletsToLoad) {
        if (cartridge) Destroy(cartridge->GetObject());
    }
}

void Weapon::ResetWeapon() {
    GetObject().SetActive(true);
    reloadQueued = false;
    readyToFire = true;
    overheated = false;
    overheatValue = 0.0f;
    shotsFired = 0;
    chamberState = ChamberState::Closed;
    // Comes after the heat values are cleared, because it shows what they say; called earlier it
    // could leave a cool gun glowing.
    VisualOverheat();
    RefillSlots();
    ResetTrigger();

    // Disabling cancels the calls that end a swing and a flight, but tweens run on.
    if (ejector) Tweens::Cancel(ejector);
    // A cancelled swing can leave the ejector part way out, so it is set straight to match the
    // Closed state above.
    SetAngles(ejector, kZero);
    CancelAutoHolsterTweens();
    autoHolstering = false;
}

bool Weapon::IsCarriedByPerson() const {
    return currentOwner && !currentOwner->IsBot();
}

void Weapon::PlayGunSound(SoundRef sound, Ref<Object> part) {
    PlaySoundAt(sound, part ? part->Position() : Position(), 1.0f, SoundPriority::High);
}

void Weapon::PlayHaptics(std::string_view name) const {
    if (currentHand) HapticsManager::PlayHaptics(name, currentHand->controller);
}

void Weapon::SetAngles(Ref<Object> part, Vec3 angles) {
    // A missing part is passed over, so callers need not check which parts a gun has.
    if (part) part->SetLocalRotation(Euler(angles));
}

void Weapon::SendWeaponMsg(WeaponMsg msg, float parm0, float parm1) {
    // The sender is not among the receivers, so the holder has to carry out the action itself as
    // well as send it.
    if (IsMine()) netView->Call(&Weapon::OnNetworkWeaponMsg, To::Others, int(msg), parm0, parm1);
}

void Weapon::OnNetworkWeaponMsg(int msg, float parm0, float parm1) {
    // Both numbers are checked for every message, though only ReloadStart uses them; one infinite
    // or NaN value drops the whole message.
    if (!IsFinite(parm0) || !IsFinite(parm1)) return;
    switch (WeaponMsg(msg)) {
        case WeaponMsg::ReloadStart: return StartReload(parm0, parm1);
        case WeaponMsg::ReloadFinish: return FinishReload();
        case WeaponMsg::WeaponSpin: return StartSpinWeapon();
        case WeaponMsg::WeaponSpinStop: return StopSpinWeapon();
        case WeaponMsg::WeaponOverheat: return Overheat();
        // Undefined and unlisted numbers end here, and leave the gun as it was.
        default: Log::Error("[Weapon] unhandled weapon message = {}", EnumName(WeaponMsg(msg)));
    }
}

}  // namespace qh
