/*
 * Turns trigger travel and joystick motion into hammer movement, shots and recoil. A pull goes
 * through CheckTrigger, CanFire and Fire to FireBullet; in a room the shot then travels as a
 * network call, whose handler launches the bullet. readyToFire, hammerCocked and
 * currentTriggerThreshold link the steps: a shot clears the first until the gun re-arms, and the
 * others decide how the trigger behaves meanwhile. Damage and launch point are worked out where
 * the bullet is launched, since the call carries only the aim point and the shooter's view ID.
 */
#include "engine/net/network.h"
#include "engine/xr/headset.h"
#include "game/app/game_switch.h"
#include "game/avatar/avatar_base.h"
#include "game/core/pools/object_pool.h"
#include "game/hands/hand.h"
#include "game/match/game_mode.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/weapons/bullets/bullet.h"
#include "game/weapons/weapon.h"

namespace qh {
namespace {

// At or below x the gun re-arms; y is where the pull's share of the range reaches 1.
constexpr Vec2 kHairTrigger{0.0f, 0.01f};
constexpr float kHammerFallSecs = 0.02f;
constexpr float kHammerEaseSecs = 0.1f;
constexpr float kAimDistance = 100.0f;

Vec3 Varied(Vec3 offset) {
    const float scale = Random::Range(0.8f, 1.2f);
    return offset * scale + Random::InsideUnitSphere() * 0.01f;
}

}  // namespace

float Weapon::TriggerTravel() const {
    return currentHand ? currentHand->GetTrigger() : 0.0f;
}

float Weapon::HammerStick() const {
    return enableHammerFidgeting && currentHand ? currentHand->GetJoystick().y : 0.0f;
}

void Weapon::UpdateTrigger() {
    if (chamberState != ChamberState::Closed) return;
    const float stick = HammerStick();
    if (hammerCocked) return HoldHammerCocked(stick);

    const float pull = TriggerTravel();
    // A thumbed hammer takes the trigger along: a stick at -0.5 shows a half-pulled trigger,
    // whatever the finger does.
    const float shownPull = stick < 0.0f && readyToFire ? -stick : pull;
    SetAngles(trigger, Lerp(triggerUnpressedAngles, triggerDepressedAngles, shownPull));

    if (stick < 0.0f) {
        ThumbHammerBack(InverseLerp(0.0f, hammerThreshold, -stick));
    } else if (stick == 0.0f && readyToFire) {
        // With a threshold of (0.2, 0.8), a pull of 0.5 puts the hammer halfway back.
        const float travel = InverseLerp(currentTriggerThreshold.x, currentTriggerThreshold.y, pull);
        SetAngles(hammer, Lerp(hammerForwardAngles, hammerBackAngles, travel));
    }
}

void Weapon::ThumbHammerBack(float travel) {
    const Vec3 angles = Lerp(hammerForwardAngles, hammerBackAngles, travel);
    SetAngles(hammer, angles);
    // Only a hammer that has come all the way back stays cocked.
    if (!Approximately(angles, hammerBackAngles)) return;
    hammerCocked = true;
    currentTriggerThreshold = kHairTrigger;
    // UpdateChamber uses the same flag, so one cocking does not click twice.
    if (!std::exchange(hammerClickPlayed, true)) PlayGunSound(hammerClickSound, hammer);
}

// The hammer stays cocked until the stick is pushed forward past a quarter of hammerThreshold:
// with 0.8, beyond 0.2.
void Weapon::HoldHammerCocked(float stick) {
    if (InverseLerp(0.0f, hammerThreshold, stick) <= 0.25f) {
        SetAngles(trigger, 0.9f * triggerDepressedAngles);
        SetAngles(hammer, hammerBackAngles);
        return;
    }
    hammerCocked = false;
    currentTriggerThreshold = triggerThreshold;
    PlayGunSound(hammerReverseClickSound, hammer);
    StartRoutine(ReturnHammerForward(kHammerEaseSecs, hammer, hammerBackAngles, hammerForwardAngles));
}

// The parameters are values because the routine runs on after its caller has returned. A time of
// zero makes no step and leaves the part where it is.
Routine Weapon::ReturnHammerForward(float time, Ref<Object> part, Vec3 backAngles, Vec3 forwardAngles) {
    for (float elapsed = 0.0f; elapsed < time;) {
        elapsed += Time::Delta();
        SetAngles(part, Lerp(backAngles, forwardAngles, elapsed / time));
        co_await NextFrame();
    }
}

// CanFire comes before the pull test because it also re-arms the gun, which has to happen while
// the trigger is released.
void Weapon::CheckTrigger() {
    if (currentHand && !currentHand->OwnerIsDead() && CanFire() && IsTriggerPulled() && readyToFire) Fire();
}

bool Weapon::CanFire() {
    if (!IsOn(&GameManager::EnableWeapons) || chamberState != ChamberState::Closed) return false;
    if (readyToFire) return true;

    // Fire leaves the threshold alone, so after a shot from a cocked hammer the travel must fall
    // to the hair trigger's 0 before this branch restores the usual one.
    if (TriggerTravel() <= currentTriggerThreshold.x) {
        currentTriggerThreshold = triggerThreshold;
        readyToFire = true;
    } else if (automaticFire && CheckAmmo() && Time::Now() > firingTimer) {
        // firingRate is an interval in seconds: 0.1 allows at most ten shots a second.
        firingTimer = Time::Now() + firingRate;
        readyToFire = true;
    }
    return readyToFire;
}

// More than a query: an empty gun with autoReload or unlimited ammo is refilled on the spot, and
// the answer is then true.
bool Weapon::CheckAmmo() {
    if (!IsEmpty()) return true;
    if (!autoReload && !IsOn(&GameManager::UnlimitedAmmo)) return false;
    AutoReload(false);
    return true;
}

bool Weapon::ShouldDryFire() const {
    return currentHand && currentHand->ForceDryFire();
}

void Weapon::Fire() {
    readyToFire = false;
    const bool wielded = (currentOwner && currentOwner->IsBot()) || (currentHand && !ShouldDryFire());
    // CheckAmmo stands last so that a shot ruled out for another reason does not refill the gun.
    const bool live = GameMode::EnableShooting(true, currentOwner) && wielded && CheckAmmo();
    if (live) {
        FireBullet();
    } else {
        DryFire();
    }
    StartRoutine(ReturnHammerForward(kHammerFallSecs, hammer, hammerBackAngles, hammerForwardAngles));
    // RotateChamber still reads hammerCocked, so ResetTrigger has to follow it.
    RotateChamber(!live);
    ResetTrigger();
}

void Weapon::ResetTrigger() {
    hammerCocked = false;
    hammerClickPlayed = false;
}

void Weapon::DryFire() {
    PlayGunSound(currentHand && currentHand->FenceDryFire ? altDryFireSounds : dryFireSounds);
}

void Weapon::FireBullet() {
    nextShotTime = Time::Real() + delayBetweenShotsSecs;
    // The count drops under unlimited ammo too; there CheckAmmo refills the gun instead of a
    // reload being asked for.
    if (--bullets <= 0 && !IsOn(&GameManager::UnlimitedAmmo)) SendWeaponReloadEvent(ReloadStep::NeedsReload);

    SendProjectile(AimPoint());
    ApplyRecoil();
}

// In a room nothing is launched here: the bullet comes from net_FireProjectile. Without a room,
// view or owner it is launched locally, with -1 in place of the owner's ID.
void Weapon::SendProjectile(Vec3 hitPoint) {
    if (Network::InRoom() && netView && currentOwner) {
        netView->Call(&Weapon::net_FireProjectile, To::All, hitPoint, currentOwner->ViewID());
    } else {
        OnFireProjectile(hitPoint, -1);
    }
}

// A point 100 units straight ahead, not a hit test: a muzzle at (0, 1, 0) facing along z gives (0,
// 1, 100).
Vec3 Weapon::AimPoint() const {
    return MuzzlePosition() + (Muzzle() ? Muzzle()->Forward() : Forward()) * kAimDistance;
}

void Weapon::DebugFireProjectile() {
    OnFireProjectile(AimPoint(), -1);
}

int Weapon::GetDamage() const {
    return ToInt(float(damage) * GameMode::DamageMultiplier());
}

// Valid only while a network call is being handled, as it compares the avatar's controller with
// the caller. An unknown avatar or one without a view fails as well.
bool Weapon::IsSentByShooter(int ownerViewID) const {
    const Ref<AvatarBase> shooter = AvatarBase::FindAvatar(ownerViewID);
    if (shooter && shooter->netView && shooter->netView->IsControlledBy(Network::CurrentCall())) return true;
    Log::Warning("[Weapon] Dropped a shot of {}: its sender does not own avatar {}", Name(), ownerViewID);
    return false;
}

void Weapon::net_FireProjectile(Vec3 hitPoint, int ownerViewID) {
    if (IsSentByShooter(ownerViewID)) OnFireProjectile(hitPoint, ownerViewID);
}

void Weapon::OnFireProjectile(Vec3 hitPoint, int ownerViewID) {
    // The point may come from the network, and a NaN or infinity would spoil the bullet's
    // direction.
    if (!IsFinite(hitPoint)) return;
    const Ref<AvatarBase> cause = AvatarBase::FindAvatar(ownerViewID);
    if (cause && cause->IsAvatarInvulnerable()) cause->CheckResetInvulnerability();
    if (Muzzle()) LaunchBullet(hitPoint, cause);
    HandleOverheating();
}

// The caller must have checked Muzzle(), which is used here without a test. If the pool yields no
// object, there is no sound, flash or event either.
void Weapon::LaunchBullet(Vec3 hitPoint, Ref<AvatarBase> cause) {
    const DamageParams shot(cause, weaponType, float(GetDamage()), MuzzlePosition(), hitPoint);
    const Ref<Object> instance =
        ObjectPool::Instantiate(bulletPrefab, shot.launchPoint, LookRotation(shot.bulletVector));
    if (!instance) return;

    PlayGunSound(shootSounds);
    // The old flash is released before its handle is overwritten.
    ReleaseLastFX(muzzleFX);
    muzzleFX = FXManager::StartFX(muzzleFlashFXPrefab, shot.launchPoint, LookRotation(Muzzle()->Forward()), Muzzle());
    if (const Ref<Bullet> bullet = instance->GetComponent<Bullet>()) {
        bullet->Launch(shot);
    } else {
        Log::Error("Weapon: OnFireProjectile: null bullet component");
    }
    SendWeaponFiredEvent(shot.launchPoint, shot.bulletVector);
}

void Weapon::SendWeaponFiredEvent(Vec3 position, Vec3 direction) {
    if (IsCarriedByPerson() && (localOnly || IsMine())) OnWeaponFired.Raise(*this, position, direction);
}

// An effect that no longer hangs on this muzzle is left alone.
void Weapon::ReleaseLastFX(Ref<Object> effect) {
    if (effect && Muzzle() && effect->Parent() == Muzzle()) FXManager::EndFX(effect);
}

void Weapon::EndMuzzleFlash() {
    ReleaseLastFX(std::exchange(muzzleFX, nullptr));
}

void Weapon::ApplyRecoil() {
    if (!currentHand) return;
    PlayHaptics(hapticsShoot);
    if (!hasRecoil) return;
    recoilTimer = 0.0f;
    rP = Varied(recoilPositionOffset);
    rR = Varied(recoilRotationOffset);
}

void Weapon::UpdateRecoil() {
    if (!IsMine()) return;
    if (!hasRecoil || !currentHand) return EnableLateUpdate(true);

    const bool recoiling = recoilTimer < recoilTime;
    EnableLateUpdate(!recoiling);
    if (recoiling) {
        // This does not add up: the rig poses the hand anew in every frame.
        const float weight = recoil.Evaluate(recoilTimer);
        Object& hand = currentHand->GetObject();
        // The offset is in the hand's own axes, hence the turn by its rotation. The curve is read
        // by seconds since the shot, not by a share of recoilTime.
        hand.SetPosition(hand.Position() + hand.Rotation() * (weight * rP));
        hand.SetLocalRotation(Euler(weight * rR) * hand.LocalRotation());
    }
    recoilTimer += Time::Delta();
}

// Both hands share one headset setting, so recoil in the left hand turns late updates off for the
// right as well. Without a hand the flags stay as they are, so this must run before the hand is
// gone.
void Weapon::EnableLateUpdate(bool enable) {
    if (currentHand) (currentHand->leftHand ? enableLHControllerLateUpdate : enableRHControllerLateUpdate) = enable;
    Headset::Settings().lateControllerUpdate = enableLHControllerLateUpdate && enableRHControllerLateUpdate;
}

}  // namespace qh
