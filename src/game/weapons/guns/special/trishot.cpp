/*
 * Fires a full load as one timed burst and reloads itself once opened. FireBullet starts Burst,
 * which counts down bullets, sends each shot to every client and steps the chamber and barrel
 * along chamberPositions. A gesture of the holding hand runs StartReload, and from there
 * ChamberReset, EjectSpentCartridges, LoadChamber and FinishReload follow one another on timers.
 * The bullet count ties the two halves together: a burst begins only when it equals maxBullets,
 * and LoadChamber restores it.
 */
#include "game/weapons/guns/special/trishot.h"

#include "engine/net/network.h"
#include "game/app/game_switch.h"
#include "game/avatar/avatar_base.h"
#include "game/core/pools/object_pool.h"
#include "game/hands/hand.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/weapons/bullets/bullet.h"
#include "game/weapons/chamber_slot.h"

namespace qh {
namespace {

constexpr float kAimDistance = 100.0f;
constexpr float kReopenSecs = 0.5f;
constexpr float kClickAt = 0.5f;
constexpr float kReleaseClickAt = 0.3f;

}  // namespace

void TriShot::ChamberPosition::Describe(Type<ChamberPosition>& type) {
    QH_FIELDS(type, pos, angles);
}

void TriShot::Describe(Type<TriShot>& type) {
    QH_FIELDS(type.Base<Weapon>(), chamberPositions, lastShotSounds);
    type.Remote("OnFireTriShotProjectile", &TriShot::net_FireTriShotProjectile, Sender::Anyone);  // see the check
}

void TriShot::OnPreDestroy() {
    Weapon::OnPreDestroy();
    // Burst and LoadChamber wait between steps and would otherwise resume on a gun that is going
    // away.
    StopRoutines();
}

void TriShot::InitTransforms() {
    const Ref<Object> main = GetObject().Find("main");
    if (!main) return Log::Error("[TriShot] ERROR - expected transforms are missing.  Wrong mesh?");
    trigger = GetObject().Find("main/trigger");
    hammer = GetObject().Find("main/hammer");
    // The chamber and the ejector are one object here, so moving the chamber moves the ejector
    // too.
    chamber = ejector = GetObject().Find("main/ejector");
    barrel = GetObject().Find("main/barrel");
    // These starting poses are what StartReload tweens back to, so they must be read before
    // anything moves the parts.
    if (chamber) chamberStartingPosition = chamber->LocalPosition();
    if (barrel) barrelStartingAngles = EulerAngles(barrel->LocalRotation());
}

void TriShot::SetupReloadGestures(Ref<AttachPoint> attachPoint) {
    Weapon::SetupReloadGestures(attachPoint);
    const bool left = attachPoint->pointType == AttachPointType::LeftHandAnchor ||
                      attachPoint->pointType == AttachPointType::FirstPersonLeftHand;
    // Set after the base call, so that this choice stands. The gun opens toward the side opposite
    // the holding hand.
    openChamberGesture = left ? GestureDir::Right : GestureDir::Left;
}

const TriShot::ChamberPosition& TriShot::PositionAt(int index) const {
    // Static because a reference to it is returned.
    static const ChamberPosition kRest;
    if (chamberPositions.empty()) return kRest;
    // Clamped, so a short list repeats its last entry: with two positions, index 2 gives the
    // second.
    return chamberPositions[size_t(std::clamp(index, 0, int(chamberPositions.size()) - 1))];
}

void TriShot::UpdateChamber() {
    if (!chamber || chamberState != ChamberState::Closed || !currentHand) return;
    if (currentHand->GetGrabTrigger() <= Hand::dropThreshold || hammerCocked || !readyToFire) return;
    // Once a burst has spent a round, the chamber belongs to the tweens of RotateChamber, and this
    // must not pull it back.
    if (bullets != maxBullets) return;

    const float low = std::min(currentTriggerThreshold.x, currentTriggerThreshold.y);
    const float high = std::max(currentTriggerThreshold.x, currentTriggerThreshold.y);
    const float stick = currentHand->GetJoystick().y;
    // A stick pushed down takes over from the trigger: at -0.5, t is 0.5 whatever the trigger
    // reads. Otherwise t runs from 0 at the lower threshold to 1 at the higher.
    const float t = stick < 0.0f ? InverseLerp(0.0f, -1.0f, stick) : InverseLerp(low, high, currentHand->GetTrigger());
    chamber->SetLocalPosition(chamberStartingPosition + PositionAt(0).pos * chamberRotation.Evaluate(t));
    // Clicks at 0.5 but rearms only below 0.3, so a finger trembling around the halfway point does
    // not click over and over.
    if (!hammerClickPlayed && t >= kClickAt) {
        hammerClickPlayed = true;
        PlayGunSound(hammerClickSound, chamber);
    } else if (hammerClickPlayed && t < kReleaseClickAt) {
        hammerClickPlayed = false;
        PlayGunSound(hammerReverseClickSound, chamber);
    }
}

void TriShot::FireBullet() {
    // A burst needs a full load, so a call after its first round is spent starts no second burst
    // alongside it.
    if (bullets != maxBullets) return;
    StartRoutine(Burst());
}

Routine TriShot::Burst() {
    for (int i = 0; i < maxBullets; ++i) {
        if (--bullets <= 0 && !IsOn(&GameManager::UnlimitedAmmo)) SendWeaponReloadEvent(ReloadStep::NeedsReload);
        // Worked out anew for each shot, so the burst follows the muzzle as it moves.
        const Vec3 aim = MuzzlePosition() + (Muzzle() ? Muzzle()->Forward() : Forward()) * kAimDistance;
        // The gun may have lost its owner during the wait, and the call below needs the owner's
        // view ID.
        if (!currentOwner) co_return;

        if (Network::InRoom() && netView) {
            netView->Call(&TriShot::net_FireTriShotProjectile, To::All, aim, currentOwner->ViewID(), i);
        } else {
            // Outside a room the call would reach nobody, so the burst is shot here alone, like any other gun's.
            OnFireTriShotProjectile(aim, -1, i);
        }
        // Must come after bullets is lowered, because RotateChamber derives its step from the
        // rounds spent.
        RotateChamber(false);
        if (i < std::ssize(slots)) slots[size_t(i)]->MarkAsFired();
        ApplyRecoil();
        co_await Seconds(delayBetweenShotsSecs);
    }
    // The loop has already waited once after the last shot, and this adds a second interval. Three
    // shots 0.1 seconds apart leave at about 0, 0.1 and 0.2; the loop ends at 0.3, and
    // nextShotTime is 0.4.
    nextShotTime = Time::Real() + delayBetweenShotsSecs;
}

void TriShot::net_FireTriShotProjectile(Vec3 hitPoint, int ownerViewID, int shotIndex) {
    // The remote call is registered for any sender, so it goes on only if IsSentByShooter accepts
    // the view ID it names. Burst's path outside a room calls the next method directly.
    if (IsSentByShooter(ownerViewID)) OnFireTriShotProjectile(hitPoint, ownerViewID, shotIndex);
}

void TriShot::OnFireTriShotProjectile(Vec3 hitPoint, int ownerViewID, int shotIndex) {
    if (!IsFinite(hitPoint) || !Muzzle()) return;
    const DamageParams shot(AvatarBase::FindAvatar(ownerViewID), weaponType, float(GetDamage()), MuzzlePosition(),
                            hitPoint);
    const Ref<Object> instance =
        ObjectPool::Instantiate(bulletPrefab, shot.launchPoint, LookRotation(shot.bulletVector));
    // Without a bullet from the pool, the shot makes no sound, flash or event either.
    if (!instance) return;

    PlayGunSound(shotIndex + 1 == maxBullets ? lastShotSounds : shootSounds);
    ReleaseLastFX(muzzleFX);
    muzzleFX = FXManager::StartFX(muzzleFlashFXPrefab, shot.launchPoint, LookRotation(Muzzle()->Forward()), Muzzle());
    if (const Ref<Bullet> bullet = instance->GetComponent<Bullet>()) bullet->Launch(shot);
    SendWeaponFiredEvent(shot.launchPoint, shot.bulletVector);
}

void TriShot::RotateChamber(bool /*dryFired*/) {
    const int spent = maxBullets - bullets;
    // After one round spent it takes position 0, after two position 1, and after any other count
    // position 2.
    const ChamberPosition& step = PositionAt(spent == 1 ? 0 : spent == 2 ? 1 : 2);
    // Half the interval, so each step has settled before the next shot starts another.
    const float secs = delayBetweenShotsSecs * 0.5f;
    if (chamber) {
        const Vec3 at = chamber->LocalPosition();
        // Only x comes from the step; y and z stay where they are.
        Tweens::MoveLocal(*chamber, {step.pos.x, at.y, at.z}, secs);
    }
    if (barrel) Tweens::RotateLocal(*barrel, step.angles, secs);
}

void TriShot::OnHandGesture(Hand& hand, GestureDir dir, float strength) {
    if (currentHand != &hand || !IsGripped()) return;
    if (chamberState == ChamberState::Closed && dir == openChamberGesture) {
        if (Time::Now() - lastReloadFinished <= kReopenSecs) return;
        if (IsOn(&GameManager::EnableReload) && !IsOn(&GameManager::UnlimitedAmmo) && CanReload()) {
            StartReload(strength, 1.0f);
        }
    } else if (chamberState == ChamberState::Closable &&
               (dir == closeChamberMovement || dir == closeChamberRoll || dir == closeChamberYaw)) {
        FinishReload();
    } else if (chamberState == ChamberState::Open && dir == closeChamberRoll) {
        QueueReload();
    }
}

void TriShot::StartReload(float vel, float time) {
    if (IsMine()) {
        SendWeaponMsg(WeaponMsg::ReloadStart, vel, time);
        SendWeaponReloadEvent(ReloadStep::ChamberOut);
    }
    chamberState = ChamberState::Opening;
    PlayGunSound(chamberOutSound, chamber);
    if (chamber) {
        // A step left over from the burst would fight the move back to the starting position.
        Tweens::Cancel(chamber);
        Tweens::MoveLocal(*chamber, chamberStartingPosition, chamberOpenSpeed);
    }
    if (barrel) Tweens::RotateLocal(*barrel, barrelStartingAngles, chamberOpenSpeed);
    CallAfter(chamberOpenSpeed, &TriShot::ChamberReset);
    if (GameManager::EnableOneGestureReloads()) reloadQueued = true;

    if (!IsMine()) return;
    readyToFire = false;
    PlayHaptics(chamberOutHaptics);
}

void TriShot::ChamberReset() {
    // Open must be set first: LoadChamber puts cartridges in the slots only in that state.
    chamberState = ChamberState::Open;
    EjectSpentCartridges();
}

void TriShot::EjectSpentCartridges() {
    for (const Ref<ChamberSlot>& slot : slots) {
        if (!slot->IsSpent()) continue;
        slot->EjectFiredCartridgeWithForce(0.5f, 1.25f);
        PlayGunSound(bulletEjectSound, slot->GetObject());
    }
    // Loading starts even if no slot was spent, so the reload still runs to its end.
    StartRoutine(LoadChamber());
}

Routine TriShot::LoadChamber() {
    co_await Seconds(cartridgeReloadDelay);
    chamberIndex = 0;
    if (chamberState == ChamberState::Open) {
        for (const Ref<ChamberSlot>& slot : slots) {
            if (!slot->HasBullet()) slot->AddBullet(*this, false, bulletInsertDelay);
        }
    }
    bullets = maxBullets;
    PlayGunSound(bulletLoadSound, chamber);
    co_await Seconds(bulletInsertDelay);
    // FinishReload follows at once and sets Closed, so this reload completes without a closing
    // gesture.
    chamberState = ChamberState::Closable;
    FinishReload();
}

void TriShot::FinishReload() {
    SendWeaponReloadEvent(ReloadStep::ReloadFinshed);
    SendWeaponMsg(WeaponMsg::ReloadFinish);
    chamberState = ChamberState::Closed;
    PlayGunSound(chamberInSound, chamber);
    // OnHandGesture measures its half-second wait before reopening from here.
    lastReloadFinished = Time::Now();
}

}  // namespace qh
