/*
 * Raises and lowers a target, with SendShowPopup as the one place where visibility, health, clip
 * and sound change together. Script calls and repeating timers lead there through Toggle, and a
 * hit that is taken stops the timer and lowers the target.
 */
#include "game/weapons/props/shootable_popup.h"

namespace qh {

void ShootablePopup::Describe(Type<ShootablePopup>& type) {
    QH_FIELDS(type.Base<Shootable>(), startHidden, enablePopupInterval, popupIntervalSecs, popupIntervalOffsetSecs,
              popupAnim, popdownAnim, popupSound, popdownSound);
}

void ShootablePopup::OnCreate() {
    Shootable::OnCreate();
    // Overrides the described setting, so a killed target refuses hits until SendShowPopup raises
    // it with new health.
    resetHealthOnDamage = false;
    animator = GetComponentInChildren<ClipPlayer>();
    if (!animator) animator = GetComponentInParent<ClipPlayer>();
    if (!animator) Log::Error("[ShootablePopup] Couldn't find the animation component");
    if (!startHidden) return;
    visible = false;
    if (animator && popdownAnim) animator->Sample(popdownAnim->name, 1.0f);
}

void ShootablePopup::SendShowPopup(bool show) {
    visible = show;
    if (show) SetDefaultHealth(1.0f, true);
    if (const auto& clip = show ? popupAnim : popdownAnim; animator && clip) animator->Play(clip->name);
    (show ? popupSound : popdownSound).PlayAt(Position());
}

void ShootablePopup::OnTriggerPopup() {
    triggered = !triggered;
    if (!triggered) return CancelPopup();
    if (!enablePopupInterval) return Toggle();
    // With offset 0 and interval 4 it toggles at 0, 4 and 8 s: up for 4 s, then down for 4 s.
    CallRepeating(popupIntervalOffsetSecs, popupIntervalSecs, &ShootablePopup::Toggle);
}

void ShootablePopup::CancelPopup() {
    CancelCalls();
    if (visible) SendShowPopup(false);
}

bool ShootablePopup::OnDamaged(DamageParams& dmg) {
    if (!Shootable::OnDamaged(dmg)) return false;
    CancelCalls();
    SendShowPopup(false);
    // Makes the next OnTriggerPopup start afresh instead of counting as the cancelling call.
    triggered = false;
    return true;
}

}  // namespace qh
