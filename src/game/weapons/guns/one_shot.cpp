#include "game/weapons/guns/one_shot.h"

#include "game/weapons/chamber_slot.h"

namespace qh {

void OneShot::Describe(Type<OneShot>& type) {
    type.Base<Weapon>()
        .Field("brokenChamberOutSound", &OneShot::brokenChamberOutSound)
        .Field("smokeParticles", &OneShot::smokeParticles);
}

void OneShot::InitTransforms() {
    const Ref<Object> main = GetObject().Find("main");
    if (!main) return Log::Error("[*Shot] ERROR - expected transforms are missing.  Wrong mesh?");
    trigger = main->Find("trigger");
    hammer = main->Find("hammer");
    chamber = ejector = main->Find("ejector");
}

void OneShot::RotateChamber(bool dryFired) {
    if (dryFired || chamberIndex >= std::ssize(slots)) return;
    ChamberSlot& slot = *At(slots, chamberIndex++);
    slot.MarkAsFired();
    slot.HideFiredCartridge();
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
