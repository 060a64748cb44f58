#pragma once

#include "game/weapons/weapon.h"

namespace qh {

/// The gun that takes a magazine and a scope.
class Rifle : public Weapon {};

}  // namespace qh
