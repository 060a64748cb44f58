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

}  // namespace qh
