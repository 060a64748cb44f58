#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/scene/object.h"

namespace qh {

class Material;
class Renderer;
class Weapon;

/// Spares the headset the finest level of detail of what is always close by.
namespace LODTools {

/// From every group on or below `parent` that has at least three levels; the bounds of every group are fitted again.
void RemoveLOD0(const Object& parent, Inactive inactive);
/// Gives the renderers whose material is `mobileMat` one shared copy of `swapMat`, and returns it; null when none of
/// them used `mobileMat`.
std::shared_ptr<Material> SwapAndCloneMaterials(std::span<const Ref<Renderer>> renderers,
                                                const std::shared_ptr<Material>& mobileMat,
                                                const std::shared_ptr<Material>& swapMat);
void SetupWeapon(const Weapon& weapon);
/// Under the active renderers below `variationParent`, puts one new copy of each given material where it is used, and
/// drops the finest level of detail. Gives the copies made, none for a material that no renderer uses.
std::vector<std::shared_ptr<Material>> SetupAvatar(const Object& variationParent,
                                                   const std::shared_ptr<Material>& mobileMaterial,
                                                   const std::shared_ptr<Material>& mobileAlphaMaterial);

}  // namespace LODTools

}  // namespace qh
