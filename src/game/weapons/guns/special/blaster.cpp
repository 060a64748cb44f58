/*
 * Runs a gun on heat instead of reloads. HandleOverheating adds heat, OnFrame drains it, and full
 * heat sets overheated, which makes CheckAmmo refuse until OnFrame sees cooldownTime pass and
 * calls CoolDown. The reload steps it reports follow the same cycle: a reload is needed when it
 * overheats and finished when it has cooled.
 */
#include "game/weapons/guns/special/blaster.h"

#include "game/app/game_switch.h"

namespace qh {

void Blaster::Describe(Type<Blaster>& type) {
    QH_FIELDS(type.Base<Weapon>(), perShotHeatFactor, heatDissapationRate, cooldownSeconds, overheatSmoke,
              overheatHaptics, weaponCooledDown, weaponCooledHaptics);
}

void Blaster::ResetWeapon() {
    Weapon::ResetWeapon();
    // A gun made cool while it smoked would otherwise smoke until it next overheated and cooled.
    if (overheatSmoke) overheatSmoke->SetActive(false);
}

void Blaster::InitialLoadOut() {
    bullets = maxBullets;
}

void Blaster::OnFrame() {
    Weapon::OnFrame();
    if (overheated && Time::Now() > cooldownTime) {
        CoolDown();
    } else {
        // This also runs during an overheat, but only cooldownTime ends that, and CoolDown then
        // zeroes whatever heat is left. The clamp below stops the drain at zero.
        overheatValue -= heatDissapationRate;
    }
    overheatValue = Clamp01(overheatValue);
    // The fins glow with the heat as it rises with each shot and drains away.
    ShowHeat();
}

void Blaster::HandleOverheating() {
    if (!canOverheat) return;
    // Leaving out the drain, 13 shots from cold at the default 0.075 make 0.975, and the 14th
    // makes 1.05 and overheats.
    overheatValue += perShotHeatFactor;
    if (overheatValue >= 1.0f) Overheat();
}

void Blaster::Overheat() {
    overheated = true;
    PlayGunSound(overheatingSound, chamber);
    cooldownTime = Time::Now() + cooldownSeconds;
    PlayHaptics(overheatHaptics);
    if (overheatSmoke) overheatSmoke->SetActive(true);
    SendWeaponMsg(WeaponMsg::WeaponOverheat);
    SendWeaponReloadEvent(ReloadStep::NeedsReload);
}

void Blaster::CoolDown() {
    overheated = false;
    overheatValue = 0.0f;
    chamberState = ChamberState::Closed;
    PlayGunSound(weaponCooledDown, chamber);
    PlayHaptics(weaponCooledHaptics);
    if (overheatSmoke) overheatSmoke->SetActive(false);
    SendWeaponReloadEvent(ReloadStep::ReloadFinshed);
}

bool Blaster::CheckAmmo() {
    return !overheated && Weapon::CheckAmmo();
}

// Asks about heat, not bullets, so onlyIfEmpty has no bearing on the answer.
bool Blaster::NeedsReload(bool /*onlyIfEmpty*/) const {
    return overheated && !IsOn(&GameManager::UnlimitedAmmo);
}

// Refills the bullets and closes the chamber, but leaves overheated and the heat as they are.
void Blaster::AutoReload(bool /*queued*/) {
    chamberIndex = 0;
    bullets = maxBullets;
    if (chamberState != ChamberState::Closed) FinishReload();
    SendWeaponReloadEvent(ReloadStep::ReloadFinshed);
}

void Blaster::FinishReload() {
    SendWeaponReloadEvent(ReloadStep::ReloadFinshed);
    SendWeaponMsg(WeaponMsg::ReloadFinish);
    reloadQueued = false;
    readyToFire = true;
    chamberState = ChamberState::Closed;
    lastReloadFinished = Time::Now();
}

void Blaster::EjectSpentCartridges() {
    chamberState = ChamberState::Closed;
}

}  // namespace qh
