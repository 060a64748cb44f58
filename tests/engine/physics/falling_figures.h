#pragma once

#include <fmt/format.h>

#include "engine/animation/ik/full_body_ik.h"
#include "support/stage.h"

namespace qh::physics {

/// The ground that the step-by-step tests of the physics drop their figures on: a slab 60 m across, its top at zero.
inline void AddGround(Stage& stage) {
    stage.Add(R"({"position": [0, -0.5, 0], "layer": "Ground", "BoxCollider": {"size": [60, 1, 60]}})");
}

/// A figure of the ragdoll template standing at `position`, its bodies carried by its animation until it goes limp.
inline FullBodyIK& AddFigure(Stage& stage, Vec3 position) {
    return stage.Add<FullBodyIK>(
        fmt::format(R"({{"template": "Humanoid/Ragdoll", "position": [{}, {}, {}], "FullBodyIK": {{}}}})", position.x,
                    position.y, position.z));
}

}  // namespace qh::physics
