/*
 * Lowers rendering cost by dropping the finest level from LOD groups, and gives a set of renderers
 * one copy of a material to share. SetupAvatar does both, swapping materials before it drops
 * levels; SetupWeapon only drops levels. No record is kept between calls, so a further call on a
 * group that still has three levels drops one more.
 */
#include "game/presentation/visibility/lod_tools.h"

#include "engine/render/components/lod_group.h"
#include "game/weapons/weapon.h"

namespace qh {

void LODTools::RemoveLOD0(const Object& parent, Inactive inactive) {
    for (const Ref<LodGroup>& group : parent.GetComponentsInChildren<LodGroup>(inactive)) {
        std::vector<LodGroup::Level>& levels = group->levels;
        if (levels.size() >= 3) {
            for (const Ref<Renderer>& renderer : levels[0].renderers) {
                // A renderer that the next level also uses must stay on, or that level would lose
                // it.
                if (renderer && !std::ranges::count(levels[1].renderers, renderer)) {
                    renderer->GetObject().SetActive(false);
                }
            }
            // The next level takes over the range of the one removed: heights 0.6, 0.3, 0.1 become
            // 0.6, 0.1.
            levels[1].screenHeight = levels[0].screenHeight;
            levels.erase(levels.begin());
        }
        group->RecalculateBounds();
    }
}

std::shared_ptr<Material> LODTools::SwapAndCloneMaterials(std::span<const Ref<Renderer>> renderers,
                                                          const std::shared_ptr<Material>& mobileMat,
                                                          const std::shared_ptr<Material>& swapMat) {
    if (!mobileMat) return nullptr;
    std::shared_ptr<Material> copy;
    for (const Ref<Renderer>& renderer : renderers) {
        std::vector<std::shared_ptr<Material>> materials = renderer->SharedMaterials();
        if (!std::ranges::count(materials, mobileMat)) continue;
        // Made at the first match, so that no unused copy arises and later matches share this one.
        if (!copy) copy = swapMat->Copy();
        std::ranges::replace(materials, mobileMat, copy);
        renderer->SetSharedMaterials(materials);
    }
    return copy;
}

void LODTools::SetupWeapon(const Weapon& weapon) {
    RemoveLOD0(weapon.GetObject(), Inactive::Include);
}

std::vector<std::shared_ptr<Material>> LODTools::SetupAvatar(const Object& variationParent,
                                                             const std::shared_ptr<Material>& mobileMaterial,
                                                             const std::shared_ptr<Material>& mobileAlphaMaterial) {
    const std::vector<Ref<Renderer>> renderers = variationParent.GetComponentsInChildren<Renderer>();
    std::vector<std::shared_ptr<Material>> copies;
    // If both arguments are the same material, the first pass has already replaced it in these
    // renderers and the second yields no copy.
    for (const std::shared_ptr<Material>& material : {mobileMaterial, mobileAlphaMaterial}) {
        if (std::shared_ptr<Material> copy = SwapAndCloneMaterials(renderers, material, material)) {
            copies.push_back(std::move(copy));
        }
    }
    RemoveLOD0(variationParent, Inactive::Include);
    return copies;
}

}  // namespace qh
