/*
 * Sets the solver's level of detail from this component's own enabled state: full when enabled,
 * unseen when disabled. At start it joins its cullable's script list, so culling the body toggles
 * it.
 */
#include "game/body/legs/body_culling.h"

#include <algorithm>

#include "engine/animation/ik/full_body_ik.h"
#include "game/presentation/visibility/cullable_object.h"

namespace qh {

void BodyCulling::Describe(Type<BodyCulling>& type) {
    QH_FIELDS(type, ik);
}

void BodyCulling::OnStart() {
    cullable = GetComponent<CullableObject>();
    if (!cullable) {
        SetEnabled(false);
        // Set after disabling, since OnDisable picks the unseen level; a body with no cullable is
        // solved in full.
        SetLevelOfDetail(0);
        return;
    }
    // The occlusion system enables and disables us with the body's visibility.
    const Ref<Component> self = this;
    if (std::ranges::find(cullable->scripts, self) == cullable->scripts.end()) cullable->scripts.push_back(self);
    cullable->components =
        CullableObject::Components(int(cullable->components) | int(CullableObject::Components::Scripts));
}

void BodyCulling::OnEnable() {
    SetLevelOfDetail(0);
}

void BodyCulling::OnDisable() {
    SetLevelOfDetail(FullBodyIK::kUnseenLevelOfDetail);
}

void BodyCulling::SetLevelOfDetail(int level) {
    if (!ik) return;
    ik->levelOfDetail = level;
    currentLOD = level;
}

}  // namespace qh
