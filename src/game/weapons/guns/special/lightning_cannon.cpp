/*
 * Fires a pooled beam through a state machine that each client runs on its own copy. Fire sends
 * the charge to everyone, OnFrame watches the animator to turn the beam on and later to return to
 * Idle, and SetState starts and stops the sounds, effects and beam on each change. While the beam
 * is on, OnFrame drains beamAmmo and looks for a reason to stop; the holder's client tells the
 * others when it lets go. The beam is made in OnStart or on a later enable, and handed back in
 * OnPreDestroy.
 */
#include "game/weapons/guns/special/lightning_cannon.h"

#include "engine/animation/animator.h"
#include "engine/net/network.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/avatar/avatar_base.h"
#include "game/core/pools/object_pool.h"
#include "game/hands/hand.h"
#include "game/match/game_mode.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/weapons/bullets/lightning_beam.h"

namespace qh {
namespace {

const AnimatorId kChargeUp = "Up";
const AnimatorId kPowerDown = "Down";
const AnimatorId kCharging = "bCharging";
// A fraction of the clip, so a one-second charge-up would bring the beam on after 0.7 seconds.
constexpr float kFiresAt = 0.7f;   ///< of the charge-up
constexpr float kIdleFrom = 0.9f;  ///< of the power-down

}  // namespace

void LightningCannon::Describe(Type<LightningCannon>& type) {
    QH_FIELDS(type.Base<TwoHandedWeapon>(), ammoDepletionRate, chargeUpSound, powerDownSound, idleSound, shootLoopSound,
              shootStopSound, ammoDepletedSound, chargeFX, muzzleFlashFX);
    type.Remote("OnChargeBeam", &LightningCannon::OnChargeBeam, Sender::Owner)
        .Remote("OnStopBeam", &LightningCannon::OnStopBeam, Sender::Owner);
}

void LightningCannon::OnCreate() {
    TwoHandedWeapon::OnCreate();
    animator = GetComponentInChildren<Animator>();
    if (!animator) Log::Error("[LightningCannon] missing animator!");
}

void LightningCannon::OnStart() {
    TwoHandedWeapon::OnStart();
    started = true;
    CreateBeam();
}

void LightningCannon::OnEnable() {
    TwoHandedWeapon::OnEnable();
    // An enable before OnStart is skipped, since OnStart makes the beam itself; otherwise the
    // first one would be overwritten without going back to the pool.
    if (started) CreateBeam();
}

void LightningCannon::CreateBeam() {
    const Ref<Object> muzzle = Muzzle() ? Muzzle() : &GetObject();
    const Ref<Object> instance = ObjectPool::Instantiate(bulletPrefab, muzzle->Position(), muzzle->Rotation());
    if (instance) instance->SetParent(*muzzle);
    beam = instance ? instance->GetComponent<LightningBeam>() : nullptr;
    if (!beam) Log::Error("[LightningCannon] Unable to create beam projectile");
    idleEmitter = PlayAndFollow(idleSound, GetObject());
}

void LightningCannon::OnPreDestroy() {
    TwoHandedWeapon::OnPreDestroy();
    // Set directly, not through SetState, so that going away plays no power-down and sends no
    // message.
    state = EState::Idle;
    // The exchange clears beam first, so a second call finds nothing and cannot release the same
    // object twice.
    if (const Ref<LightningBeam> old = std::exchange(beam, nullptr)) {
        old->Deactivate();
        ObjectPool::Release(old->GetObject());
    }
}

bool LightningCannon::IsBeamActive() const {
    return beam && beam->IsActive();
}

void LightningCannon::Fire() {
    // Returns before readyToFire is touched: a pull while the beam is on is neither a new charge
    // nor a dry fire.
    if (!beam || IsBeamActive()) return;
    readyToFire = false;
    const bool wielded = (currentOwner && currentOwner->IsBot()) || (currentHand && !currentHand->ForceDryFire());
    if (GameMode::EnableShooting(true, currentOwner) && wielded && CheckAmmo()) {
        ChargeBeam();
    } else {
        DryFire();
    }
}

void LightningCannon::ChargeBeam() {
    if (Network::InRoom() && netView && currentOwner) {
        // To::All includes this client, so the holder starts charging through OnChargeBeam like
        // everyone else.
        netView->Call(&LightningCannon::OnChargeBeam, To::All, currentOwner->ViewID());
    } else {
        ownerViewID = -1;
        SetState(EState::Charging);
    }
}

void LightningCannon::OnChargeBeam(int inOwnerViewID) {
    // Kept until the charge completes, when SetState(Firing) looks up this avatar as the cause of
    // the damage.
    ownerViewID = inOwnerViewID;
    SetState(EState::Charging);
}

void LightningCannon::OnStopBeam(float ammoLeft) {
    if (!IsFinite(ammoLeft)) return;
    // Ammunition is only ever lowered here. With 62 left locally, a message of 60 gives 60; with
    // 58 left, it stays at 58.
    beamAmmo = std::min(beamAmmo, ammoLeft);
    // Charging counts too, because a client whose animation lags may hear of the stop before its
    // own beam has come on.
    if (state == EState::Charging || state == EState::Firing) SetState(EState::PoweringDown);
}

bool LightningCannon::IsTriggerHeld() const {
    if (currentHand) return IsTriggerPulled();
    if (!IsMine()) return true;
    // A bot has no hand for the trigger: it keeps it down for as long as it attacks.
    const Ref<AvatarBot> bot = currentOwner.As<AvatarBot>();
    return bot && !bot->IsDead() && (bot->IsAttacking() || bot->IsAttackPlaying());
}

void LightningCannon::SetState(EState newState) {
    if (state == newState) return;
    const EState was = state;
    // Changed before the effects below, since AmmoDepleted calls SetState again from inside the
    // switch; was keeps the state being left.
    state = newState;
    const Ref<Object> muzzle = Muzzle() ? Muzzle() : &GetObject();
    switch (newState) {
        case EState::Charging:
            nextShotTime = Time::Real() + delayBetweenShotsSecs;
            if (!beam || beam->IsActive()) break;
            if (animator) animator->SetBool(kCharging, true);
            PlayGunSound(chargeUpSound);
            PlayChargeVFX();
            break;
        case EState::Firing: {
            if (!beam || beam->IsActive()) break;
            const Ref<AvatarBase> cause = AvatarBase::FindAvatar(ownerViewID);
            PlayGunSound(shootSounds, muzzle);
            loopEmitter = PlayAndFollow(shootLoopSound, *muzzle);
            PlayMuzzleFlashVFX();
            ReleaseLastFX(muzzleFX);
            muzzleFX = FXManager::StartFX(muzzleFlashFXPrefab, muzzle->Position(), LookRotation(muzzle->Forward()),
                                          muzzle, 2.0f);
            // The second point is one unit ahead of the muzzle: it gives the direction of the
            // beam, not a place that it hits.
            const DamageParams shot(cause, weaponType, float(GetDamage()), muzzle->Position(),
                                    muzzle->Position() + muzzle->Forward());
            beam->Activate(shot);
            SendWeaponFiredEvent(shot.launchPoint, shot.bulletVector);
            break;
        }
        case EState::AmmoDepleted:
            // The inner call leaves the cannon in PoweringDown, so AmmoDepleted never lasts until
            // the next frame. There was is AmmoDepleted, not Firing, so no OnStopBeam is sent; the
            // other copies drain their own beamAmmo.
            SetState(EState::PoweringDown);
            PlayGunSound(ammoDepletedSound);
            StopFollowing(idleEmitter);
            break;
        case EState::PoweringDown:
            if (animator) animator->SetBool(kCharging, false);
            if (beam) beam->Deactivate();
            PlayGunSound(powerDownSound);
            PlayGunSound(shootStopSound, muzzle);
            StopFollowing(loopEmitter);
            StopMuzzleFlashVFX();
            StopChargeVFX();
            // The others cannot see the trigger, so the holder tells them when the beam ends.
            if (was == EState::Firing && IsMine() && Network::InRoom() && netView) {
                netView->Call(&LightningCannon::OnStopBeam, To::Others, beamAmmo);
            }
            break;
        case EState::Idle: break;
    }
}

void LightningCannon::OnFrame() {
    TwoHandedWeapon::OnFrame();
    switch (state) {
        case EState::Charging: {
            const AnimatorStateInfo now = animator ? animator->CurrentState(0) : AnimatorStateInfo{};
            // The name is checked because the animator may still be in an earlier clip after the
            // bool is set, and that clip's time says nothing about the charge. The trigger is not
            // read here, so letting go early does not cancel a charge.
            if (now.IsName(kChargeUp) && now.normalizedTime >= kFiresAt) SetState(EState::Firing);
            break;
        }
        case EState::Firing:
            // The beam can go inactive by other means than SetState, and the gun then powers down
            // with it.
            if (!IsBeamActive()) {
                SetState(EState::PoweringDown);
                break;
            }
            // Scaled by frame time, so the default 100 at 10 a second lasts ten seconds of beam at
            // any frame rate.
            beamAmmo -= ammoDepletionRate * Time::Delta();
            if (beamAmmo <= 0.0f) {
                beamAmmo = 0.0f;
                SetState(EState::AmmoDepleted);
            } else if (!IsTriggerHeld()) {
                SetState(EState::PoweringDown);
            }
            break;
        case EState::PoweringDown: {
            const AnimatorStateInfo now = animator ? animator->CurrentState(0) : AnimatorStateInfo{};
            if (now.IsName(kPowerDown) && now.normalizedTime >= kIdleFrom) state = EState::Idle;
            break;
        }
        default: break;
    }
}

}  // namespace qh
