#pragma once

#include "engine/animation/ik/solver.h"

namespace qh {

/// Turns a chain of bones until something that they carry, such as a muzzle, points at a target.
class AimIK : public Solver {
public:
    static void Describe(Type<AimIK>& type);

    std::vector<Ref<Object>> bones;  ///< Parents first. They share the turn evenly.
    Ref<Object> aimTransform;
    Vec3 axis = kForward;  ///< In the space of `aimTransform`.
    Ref<Object> target;    ///< When set, it overwrites `targetPosition`.
    Vec3 targetPosition;

private:
    void Pose() override;
};

}  // namespace qh
