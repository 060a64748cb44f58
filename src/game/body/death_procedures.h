#pragma once

#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace qh {

/// A death animation, and how the ragdoll's pins and muscles blend into it.
struct Death {
    static void Describe(Type<Death>& type);

    std::string anim;
    float blendPinWeightTime = 0.0f;     ///< seconds
    float blendMuscleWeightTime = 0.0f;  ///< seconds
    float blendMuscleWeightTarget = 0.0f;
};

/// Death animations, chosen by where the killing hit came from.
class DeathProcedures : public Component {
public:
    static void Describe(Type<DeathProcedures>& type);

    /// `localDirection` is in the body's space; zero gives the first of `deathsBack`. Null for an empty list.
    const Death* GetDeath(Vec3 localDirection) const;

    std::vector<Death> deathsBack;
    std::vector<Death> deathsForward;
    std::vector<Death> deathsLeft;
    std::vector<Death> deathsRight;
};

}  // namespace qh
