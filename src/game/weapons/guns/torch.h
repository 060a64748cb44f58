/*
 * A weapon that replaces the base's start step with Unbuilt().
 */
#pragma once

#include "engine/base/unbuilt.h"
#include "game/weapons/weapon.h"

namespace qh {

class Torch : public Weapon {
    void OnStart() override { Unbuilt(); }
};

}  // namespace qh
