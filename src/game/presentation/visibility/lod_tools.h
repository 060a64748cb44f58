#pragma once

#include "engine/scene/object.h"

namespace qh {

class Weapon;

/// Spares the headset the finest level of detail of what is always close by.
namespace LODTools {

/// From every group on or below `parent` that has at least three levels.
void RemoveLOD0(const Object& parent, Inactive inactive);
void SetupWeapon(const Weapon& weapon);

}  // namespace LODTools

}  // namespace qh
