#include "game/weapons/addons/magazine.h"

namespace qh {

void Magazine::Describe(Type<Magazine>& type) {
    type.Base<WeaponAddon>().Field("bullets", &Magazine::bullets).Field("bullet", &Magazine::bullet);
}

void Magazine::OnDrop() {
    WeaponAddon::OnDrop();
    if (bullets == 0 && bullet) bullet->SetActive(false);
}

}  // namespace qh
