#pragma once

#include "game/weapons/addons/weapon_addon.h"

namespace qh {

/// Carries a rifle's cartridges. The rifle counts them down.
class Magazine : public WeaponAddon {
public:
    static void Describe(Type<Magazine>& type);

    bool CanAttach() const override { return bullets > 0; }
    void OnDrop() override;

    int bullets = 5;
    Ref<Object> bullet;  ///< the cartridge that shows on top
};

}  // namespace qh
