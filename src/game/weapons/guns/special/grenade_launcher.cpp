/*
 * Limits a gun to a set number of reloads and spaces its shots by nextShotTime. StartReload counts
 * each reload, CanReload and the casual-mode check compare that count with the limit, and
 * ResetWeapon clears it.
 */
#include "game/weapons/guns/special/grenade_launcher.h"

#include "game/app/game_switch.h"
#include "game/weapons/chamber_slot.h"

namespace qh {

void GrenadeLauncher::Describe(Type<GrenadeLauncher>& type) {
    QH_FIELDS(type.Base<Weapon>(), numReloadsAllowed);
}

void GrenadeLauncher::ResetWeapon() {
    Weapon::ResetWeapon();
    timesReloaded = 0;
}

bool GrenadeLauncher::CanFire() {
    return Weapon::CanFire() && Time::Real() >= nextShotTime;
}

// The chamber follows the base's handling only while a shot is possible, so it holds still through
// the shot interval.
void GrenadeLauncher::UpdateChamber() {
    if (CanFire()) Weapon::UpdateChamber();
}

void GrenadeLauncher::RotateChamber(bool dryFired) {
    SpendChamberSlot(dryFired);
}

bool GrenadeLauncher::CanReload() const {
    // With the default limit of 3, counts 0, 1 and 2 allow a reload and 3 refuses it, which makes
    // four loads in all.
    return IsEmpty() && (timesReloaded < numReloadsAllowed || IsOn(&GameManager::UnlimitedAmmo));
}

void GrenadeLauncher::StartReload(float vel, float time) {
    ++timesReloaded;
    Weapon::StartReload(vel, time);
}

void GrenadeLauncher::CheckCasualModeReload() {
    if (!GameManager::EnableCasualMode() || chamberState != ChamberState::Closed || !IsEmpty()) return;
    if (timesReloaded >= numReloadsAllowed) {
        // Out of reloads, it overheats instead of reloading; the test keeps repeated checks from
        // starting that again.
        if (!overheated) Overheat();
    } else if (IsOn(&GameManager::EnableReload)) {
        AutoReload(true);
    }
}

}  // namespace qh
