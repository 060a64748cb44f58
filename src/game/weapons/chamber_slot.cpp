/*
 * Takes a casing from the gun into the slot, remembers whether it has been fired, and hands it out
 * again. Ejecting and unloading go through TakeCartridge, which empties the slot for the next
 * AddBullet. They check IsSpent first, so a fresh cartridge stays where it is.
 */
#include "game/weapons/chamber_slot.h"

#include "game/weapons/bullet_casing.h"
#include "game/weapons/weapon.h"

namespace qh {

void ChamberSlot::Describe(Type<ChamberSlot>& type) {
    QH_FIELDS(type, defaultBulletPrefabScale, magicScalar);
}

void ChamberSlot::AddBullet(Weapon& weapon, bool instantly, float insertTimeSecs) {
    if (HasBullet()) return;
    bulletCasing = weapon.NextBullet();
    if (!bulletCasing) return;
    // The scale is relative to the slot: 0.8 / 0.4 gives 2.0, which the slot's own 0.4 brings back
    // to 0.8 in the world.
    bulletCasing->LoadBullet(GetObject(), defaultBulletPrefabScale / magicScalar, instantly, insertTimeSecs);
}

void ChamberSlot::AutoReload(Weapon& weapon) {
    AddBullet(weapon, true);
    MarkAsUnfired();
}

void ChamberSlot::MarkAsFired() {
    fired = HasBullet();
    HideFiredCartridge();
}

void ChamberSlot::EjectFiredCartridge() {
    if (IsSpent()) TakeCartridge().Eject(Position(), defaultBulletPrefabScale);
}

void ChamberSlot::EjectFiredCartridgeWithForce(float minForce, float maxForce) {
    if (IsSpent()) TakeCartridge().EjectWithForce(Random::Range(minForce, maxForce), defaultBulletPrefabScale);
}

void ChamberSlot::HideFiredCartridge() {
    if (IsSpent()) bulletCasing->ShowBullet(false);
}

void ChamberSlot::UnloadEmptyCartridge() {
    if (IsSpent()) TakeCartridge().GetObject().SetActive(false);
}

// Needs a filled slot, since it dereferences the casing.
BulletCasing& ChamberSlot::TakeCartridge() {
    fired = false;
    return *std::exchange(bulletCasing, nullptr);
}

}  // namespace qh
