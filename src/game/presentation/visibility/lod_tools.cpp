#include "game/presentation/visibility/lod_tools.h"

#include "engine/render/lod_group.h"
#include "game/weapons/weapon.h"

namespace qh {

void LODTools::RemoveLOD0(const Object& parent, Inactive inactive) {
    for (const Ref<LodGroup>& group : parent.GetComponentsInChildren<LodGroup>(inactive)) {
        std::vector<LodGroup::Level>& levels = group->levels;
        if (levels.size() < 3) continue;
        for (const Ref<Renderer>& renderer : levels[0].renderers) {
            if (renderer && !std::ranges::count(levels[1].renderers, renderer)) renderer->GetObject().SetActive(false);
        }
        levels[1].screenHeight = levels[0].screenHeight;
        levels.erase(levels.begin());
    }
}

void LODTools::SetupWeapon(const Weapon& weapon) {
    RemoveLOD0(weapon.GetObject(), Inactive::Include);
}

std::vector<std::shared_ptr<Material>> LODTools::SetupAvatar(const Object& variationParent,
                                                             const std::shared_ptr<Material>& mobileMaterial,
                                                             const std::shared_ptr<Material>& mobileAlphaMaterial) {
    std::vector<std::shared_ptr<Material>> copies;
    const std::vector<Ref<Renderer>> renderers = variationParent.GetComponentsInChildren<Renderer>();
    for (const std::shared_ptr<Material>& material : {mobileMaterial, mobileAlphaMaterial}) {
        if (!material) continue;
        const std::shared_ptr<Material>& copy = copies.emplace_back(material->Copy());
        for (const Ref<Renderer>& renderer : renderers) {
            std::vector<std::shared_ptr<Material>> materials = renderer->SharedMaterials();
            if (!std::ranges::count(materials, material)) continue;
            std::ranges::replace(materials, material, copy);
            renderer->SetSharedMaterials(materials);
        }
    }
    RemoveLOD0(variationParent, Inactive::Include);
    for (const Ref<LodGroup>& group : variationParent.GetComponentsInChildren<LodGroup>(Inactive::Include)) {
        group->RecalculateBounds();
    }
    return copies;
}

}  // namespace qh
