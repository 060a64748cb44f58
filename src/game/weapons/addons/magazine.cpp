/*
 * Registers the cartridge fields and, when an empty magazine drops, hides its visible cartridge.
 */
#include "game/weapons/addons/magazine.h"

namespace qh {

void Magazine::Describe(Type<Magazine>& type) {
    QH_FIELDS(type.Base<WeaponAddon>(), bullets, bullet);
}

void Magazine::OnDrop() {
    WeaponAddon::OnDrop();
    if (bullets == 0 && bullet) bullet->SetActive(false);
}

}  // namespace qh
