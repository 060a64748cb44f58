/*
 * Runs the hinged action as a cycle of chamber states, with a hand gesture to start each half and
 * a tween to finish it. A downward flick on a closed gun leads to StartReload, which swings the
 * ejector out and then reports the action open. The closing gesture is heeded in the Closable
 * state, not in Open, and FinishReload swings the ejector back. Subclasses plug in through the
 * opening hooks and the choice of gestures.
 */
#include "game/weapons/guns/break_action_gun.h"

#include "game/app/game_switch.h"
#include "game/hands/hand.h"

namespace qh {
namespace {

constexpr float kReopenSecs = 0.5f;  ///< so that the hand's return from closing does not open it again

}  // namespace

void BreakActionGun::OnHandGesture(Hand& hand, GestureDir dir, float strength) {
    if (currentHand != &hand || !softEnabled || !IsGripped()) return;

    if (chamberState == ChamberState::Closed && dir == GestureDir::ReloadDown) {
        // The two thresholds may come in either order, so the smaller one counts: with (0.7, 0.3),
        // a trigger held at 0.4 keeps the action shut.
        if (hand.GetTrigger() > std::min(triggerThreshold.x, triggerThreshold.y)) return;
        if (Time::Now() - lastReloadFinished <= kReopenSecs) return;
        if (!IsOn(&GameManager::EnableReload) || IsOn(&GameManager::UnlimitedAmmo)) return;
        if (ShutInCasualMode() && GameManager::EnableCasualMode()) return;
        return StartReload(strength, 1.0f);
    }
    if (chamberState == ChamberState::Closable && ClosesOn(dir)) FinishReload();
}

void BreakActionGun::StartReload(float vel, float time) {
    // The owner alone announces the start, since the other clients run this same body in answer to
    // that message.
    if (IsMine()) {
        SendWeaponMsg(WeaponMsg::ReloadStart, vel, time);
        SendWeaponReloadEvent(ReloadStep::ChamberOut);
    }
    chamberState = ChamberState::Opening;
    PlayGunSound(OpeningSound(), chamber);
    OnOpening();
    SwingAction(kZero, chamberOutAngles, &BreakActionGun::OnActionOpen);
    if (GameManager::EnableOneGestureReloads()) reloadQueued = true;

    if (!IsMine()) return;
    readyToFire = false;
    PlayHaptics(chamberOutHaptics);
}

void BreakActionGun::OnActionOpen() {
    chamberState = ChamberState::Open;
    OnOpen();
}

// Unlike other guns, closing leaves the gun unready until the trigger is let go, and keeps a queued reload queued.
void BreakActionGun::FinishReload() {
    SendWeaponReloadEvent(ReloadStep::ReloadFinshed);
    SendWeaponMsg(WeaponMsg::ReloadFinish);
    chamberState = ChamberState::Closing;
    PlayGunSound(chamberInSound, chamber);
    SwingAction(chamberOutAngles, kZero, &BreakActionGun::OnActionClosed);
}

void BreakActionGun::OnActionClosed() {
    chamberState = ChamberState::Closed;
    lastReloadFinished = Time::Now();
    if (IsMine() && currentHand) PlayHaptics(chamberOutHaptics);
}

// With no ejector to swing, the follow-up runs at once, so the chamber state still moves on. Any
// tween already on the ejector is cancelled first, or two swings would set its angles against each
// other.
void BreakActionGun::SwingAction(Vec3 from, Vec3 to, void (BreakActionGun::*then)()) {
    if (!ejector) return (this->*then)();
    Tweens::Cancel(ejector);
    const auto swing = [this, from, to](float progress) { SetAngles(ejector, Lerp(from, to, progress)); };
    Tweens::Value(ejector, 0.0f, 1.0f, chamberOpenSpeed, {this, swing}).OnComplete({this, [this, then] {
                                                                                        (this->*then)();
                                                                                    }});
}

}  // namespace qh
