#pragma once

#include "engine/scene/component.h"

namespace qh {

class CullableObject;
class FullBodyIK;

/// Solves a body at its cheapest while the occlusion system has it culled, and in full while it is seen.
class BodyCulling : public Component {
public:
    static void Describe(Type<BodyCulling>& type);

    Ref<FullBodyIK> ik;  ///< bound by the body that adds this
    Ref<CullableObject> cullable;
    int currentLOD = 0;

private:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetLevelOfDetail(int level);
};

}  // namespace qh
