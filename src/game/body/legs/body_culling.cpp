#include "game/body/legs/body_culling.h"

#include "engine/animation/ik/full_body_ik.h"
#include "engine/base/unbuilt.h"
#include "game/presentation/visibility/cullable_object.h"

namespace qh {

void BodyCulling::Describe(Type<BodyCulling>& type) {
    type.Field("ik", &BodyCulling::ik);
}

void BodyCulling::OnStart() {
    cullable = GetComponent<CullableObject>();
    if (!cullable) {
        SetEnabled(false);
        SetLevelOfDetail(0);
        return;
    }
    Unbuilt();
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
