#pragma once

#include "engine/scene/object.h"

namespace qh {

class Material;
class Weapon;

/// Spares the headset the finest level of detail of what is always close by.
namespace LODTools {

/// From every group on or below `parent` that has at least three levels.
void RemoveLOD0(const Object& parent, Inactive inactive);
void SetupWeapon(const Weapon& weapon);
/// Under the active renderers below `variationParent`, puts one new copy of each given material where it is used, and
/// drops the finest level of detail. Gives the copies made.
std::vector<std::shared_ptr<Material>> SetupAvatar(const Object& variationParent,
                                                   const std::shared_ptr<Material>& mobileMaterial,
                                                   const std::shared_ptr<Material>& mobileAlphaMaterial);

}  // namespace LODTools

}  // namespace qh
