/*
 * Drives a single-load launcher through EState, whose changes pick the animation, glow and hum,
 * while chamberState separately gates the reload. Fire enters Firing and launches the shot; the
 * animations then call CheckReloadEmpty and UpdateReloadComplete, which settle whether it is
 * unloaded, out of reloads or loaded again. Gestures of the other hand, heard between AttachTo and
 * DetachFrom, run StartReload and FinishReload, and a delayed call completes each.
 */
#include "game/weapons/guns/special/ghost_skull_launcher.h"

#include "engine/animation/animator.h"
#include "game/app/game_switch.h"
#include "game/avatar/avatar_base.h"
#include "game/hands/hand.h"
#include "game/match/game_mode.h"
#include "game/weapons/chamber_slot.h"

namespace qh {
namespace {

using EState = GhostSkullLauncher::EState;

constexpr float kReopenSecs = 0.5f;
constexpr float kHammerFallSecs = 0.02f;

AnimatorId AnimationOf(EState state) {
    switch (state) {
        case EState::Idle_Loaded: return "Idle_Loaded";
        case EState::Idle_Unloaded: return "Idle_Unloaded";
        case EState::Firing: return "Shoot";
        case EState::Reload_A: return "Reload_A";
        case EState::Reload_B: return "Reload_B";
        case EState::AmmoDepleted: return "Ammo_Empty";
    }
    return 0;
}

}  // namespace

void GhostSkullLauncher::Describe(Type<GhostSkullLauncher>& type) {
    QH_FIELDS(type.Base<TwoHandedWeapon>(), numReloadsAllowed, loadedFX, loadedIdleSound, reloadStage1Gesture,
              reloadStage2Gesture);
    QH_METHODS(type, CheckReloadEmpty, UpdateReloadComplete);
}

void GhostSkullLauncher::OnCreate() {
    TwoHandedWeapon::OnCreate();
    animator = GetComponentInChildren<Animator>();
    if (!animator) return Log::Error("[GhostSkullLauncher] missing animator!");
    ShowLoaded();
}

void GhostSkullLauncher::ResetWeapon() {
    TwoHandedWeapon::ResetWeapon();
    timesReloaded = 0;
    state = EState::Idle_Loaded;
    ShowLoaded();
}

void GhostSkullLauncher::ShowLoaded() {
    // The test matters to ResetWeapon and SetState, which still come here after OnCreate has given
    // up for lack of an animator.
    if (animator) animator->Play(AnimationOf(EState::Idle_Loaded), 0);
    PlayVFX(loadedFX, true);
    // The old hum is stopped before its handle is overwritten, or a reset while loaded would leave
    // two humming.
    StopFollowing(humEmitter);
    humEmitter = PlayAndFollow(loadedIdleSound, GetObject());
}

void GhostSkullLauncher::SetState(EState newState) {
    // Entering the current state again does nothing, so a repeated call neither restarts the
    // animation nor fires a second shot.
    if (state == newState) return;
    state = newState;
    if (state == EState::Idle_Loaded) return ShowLoaded();
    if (state == EState::Firing) Weapon::FireBullet();
    if (animator) animator->Play(AnimationOf(state), 0);
    // Only a shot puts out the glow and hum. They stay out through both reload stages, until
    // Idle_Loaded brings them back by way of ShowLoaded.
    if (state != EState::Firing) return;
    PlayVFX(loadedFX, false);
    StopFollowing(humEmitter, SoundRef::kFadeOutSecs);
}

void GhostSkullLauncher::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    TwoHandedWeapon::AttachTo(owner, attachPoint);
    if (currentHand) ListenToOtherHand(true);
}

void GhostSkullLauncher::DetachFrom(Ref<AttachPoint> attachPoint) {
    // Done before the base detaches, while the hands are still as the launcher was using them.
    ListenToOtherHand(false);
    TwoHandedWeapon::DetachFrom(attachPoint);
}

void GhostSkullLauncher::ListenToOtherHand(bool listen) {
    if (subscribedOtherHandEvents == listen || (listen && !otherHand)) return;
    // Unsubscribing goes to the hand remembered in listenedHand, not to otherHand, which may have
    // changed since the subscription.
    const Ref<Hand> hand = listen ? otherHand : std::exchange(listenedHand, nullptr);
    subscribedOtherHandEvents = listen;
    if (!hand) return;
    if (listen) {
        listenedHand = hand;
        hand->OnReloadGesture.Subscribe(this, &GhostSkullLauncher::OnHandGesture);
        hand->OnGesture.Subscribe(this, &GhostSkullLauncher::OnHandGesture);
    } else {
        hand->OnReloadGesture.Unsubscribe(this, &GhostSkullLauncher::OnHandGesture);
        hand->OnGesture.Unsubscribe(this, &GhostSkullLauncher::OnHandGesture);
    }
}

bool GhostSkullLauncher::CanFire() {
    return TwoHandedWeapon::CanFire() && IsSupported() && Time::Real() >= nextShotTime && state == EState::Idle_Loaded;
}

void GhostSkullLauncher::Fire() {
    readyToFire = false;
    // A bot counts as wielding it without a hand; a player needs a hand that is not forcing a dry
    // fire.
    const bool wielded = (currentOwner && currentOwner->IsBot()) || (currentHand && !currentHand->ForceDryFire());
    const bool live =
        GameMode::EnableShooting(true, currentOwner) && wielded && CheckAmmo() && state == EState::Idle_Loaded;
    if (live) {
        SetState(EState::Firing);
    } else {
        DryFire();
    }
    StartRoutine(ReturnHammerForward(kHammerFallSecs, hammer, hammerBackAngles, hammerForwardAngles));
    RotateChamber(!live);
    ResetTrigger();
}

void GhostSkullLauncher::RotateChamber(bool dryFired) {
    SpendChamberSlot(dryFired);
}

void GhostSkullLauncher::CheckReloadEmpty() {
    // CanReload also requires an empty launcher. With the default limit of 3, the shot after the
    // third reload finds timesReloaded at 3 and ends in AmmoDepleted, unless ammunition is
    // unlimited.
    SetState(CanReload() ? EState::Idle_Unloaded : EState::AmmoDepleted);
}

void GhostSkullLauncher::UpdateReloadComplete() {
    SetState(EState::Idle_Loaded);
}

bool GhostSkullLauncher::CanReload() const {
    return IsEmpty() && (timesReloaded < numReloadsAllowed || IsOn(&GameManager::UnlimitedAmmo));
}

void GhostSkullLauncher::OnHandGesture(Hand& hand, GestureDir dir, float strength) {
    if (!IsSupported() || otherHand != &hand || !IsGripped()) return;
    // StartReload and DelayedChamberClosed both stamp lastReloadFinished, so this spaces the two
    // stages as well as whole reloads. Opened at 10.0 seconds, it ignores a push at 10.4 and can
    // take one at 10.6.
    const bool settled = Time::Now() - lastReloadFinished > kReopenSecs;
    if (chamberState == ChamberState::Closable && dir == reloadStage2Gesture && settled) return FinishReload();

    if (chamberState != ChamberState::Closed || dir != reloadStage1Gesture || !CanReload() || !settled) return;
    const float pull = currentHand ? currentHand->GetTrigger() : 0.0f;
    // The trigger must be let out to the lower threshold, whichever component holds it, before the
    // launcher will open.
    if (pull > std::min(triggerThreshold.x, triggerThreshold.y)) return;
    if (IsOn(&GameManager::EnableReload) && !IsOn(&GameManager::UnlimitedAmmo)) StartReload(strength, 1.0f);
}

// Works for a copy that is not this client's too: the count, chamber, sound and animation change
// on either, while messages, haptics and readyToFire are left to the owner.
void GhostSkullLauncher::StartReload(float vel, float time) {
    ++timesReloaded;
    if (IsMine()) {
        SendWeaponMsg(WeaponMsg::ReloadStart, vel, time);
        SendWeaponReloadEvent(ReloadStep::ChamberOut);
    }
    chamberState = ChamberState::Opening;
    lastReloadFinished = Time::Now();
    PlayGunSound(chamberOutSound, chamber);
    for (const Ref<ChamberSlot>& slot : slots) slot->UnloadEmptyCartridge();
    // A close still pending from the last reload would mark the chamber Closed in the middle of
    // this opening. FinishReload cancels the pending open for the same reason.
    CancelCalls(&GhostSkullLauncher::DelayedChamberClosed);
    // Despite its name, chamberOpenSpeed is used as a delay: a larger value opens and closes more
    // slowly.
    CallAfter(chamberOpenSpeed, &GhostSkullLauncher::DelayedChamberOpen);
    if (GameManager::EnableOneGestureReloads()) reloadQueued = true;
    if (IsMine()) {
        readyToFire = false;
        PlayHaptics(chamberOutHaptics);
    }
    SetState(EState::Reload_A);
}

void GhostSkullLauncher::DelayedChamberOpen() {
    chamberState = ChamberState::Open;
    if (!overheated) ReloadBullets();
}

void GhostSkullLauncher::FinishReload() {
    SendWeaponReloadEvent(ReloadStep::ReloadFinshed);
    SendWeaponMsg(WeaponMsg::ReloadFinish);
    chamberState = ChamberState::Closing;
    PlayGunSound(chamberInSound, chamber);
    CancelCalls(&GhostSkullLauncher::DelayedChamberOpen);
    CallAfter(chamberOpenSpeed, &GhostSkullLauncher::DelayedChamberClosed);
    SetState(EState::Reload_B);
}

void GhostSkullLauncher::DelayedChamberClosed() {
    chamberState = ChamberState::Closed;
    // Stamped again on closing, so the next opening waits half a second from here.
    lastReloadFinished = Time::Now();
    if (IsMine()) PlayHaptics(chamberOutHaptics);
}

}  // namespace qh
