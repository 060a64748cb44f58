#pragma once

#include "engine/animation/ik/solver.h"

namespace qh {

/// Reaches for a point with two bones, whose joint keeps bending the way that it was animated.
class LimbIK : public Solver {
public:
    static void Describe(Type<LimbIK>& type);

    Ref<Object> upper;
    Ref<Object> lower;
    Ref<Object> tip;
    Vec3 targetPosition;
    Vec3 bendDirection = kBack;  ///< In the upper bone's space: where the joint of a straight limb goes.

private:
    void Pose() override;
};

}  // namespace qh
