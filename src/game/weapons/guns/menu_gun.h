/*
 * Adds two public calls to Weapon, both of which go straight to Unbuilt.
 */
#pragma once

#include "engine/base/unbuilt.h"
#include "game/weapons/weapon.h"

namespace qh {

class MenuGun : public Weapon {
public:
    bool IsGripping() const {
        Unbuilt();
        return false;
    }
    void StartDissolved() { Unbuilt(); }
};

}  // namespace qh
