/*
 * Fills in the reload hooks of a break-action gun: the slots give up their empty cartridges as the
 * action starts to open, and the refill waits until it is open. Overheating shows the smoke and
 * spends a slot as a real shot before the base handling runs.
 */
#include "game/weapons/guns/one_shot.h"

#include "game/weapons/chamber_slot.h"

namespace qh {

void OneShot::Describe(Type<OneShot>& type) {
    QH_FIELDS(type.Base<Weapon>(), brokenChamberOutSound, smokeParticles);
}

void OneShot::InitTransforms() {
    Object& self = GetObject();
    if (!self.Find("main")) return Log::Error("[*Shot] ERROR - expected transforms are missing.  Wrong mesh?");
    trigger = self.Find("main/trigger");
    hammer = self.Find("main/hammer");
    // Chamber and ejector are one node, so sounds played at the chamber come from the part that
    // swings.
    chamber = ejector = self.Find("main/ejector");
}

void OneShot::RotateChamber(bool dryFired) {
    SpendChamberSlot(dryFired);
}

void OneShot::Overheat() {
    if (smokeParticles) smokeParticles->SetActive(true);
    RotateChamber(false);
    Weapon::Overheat();
}

void OneShot::OnOpening() {
    for (const Ref<ChamberSlot>& slot : slots) slot->UnloadEmptyCartridge();
}

// A broken action stays open until the gun is reset.
void OneShot::OnOpen() {
    if (!overheated) ReloadBullets();
}

}  // namespace qh
