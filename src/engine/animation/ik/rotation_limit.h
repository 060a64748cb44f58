#pragma once

#include "engine/animation/ik/solver.h"

namespace qh {

/// Keeps an axis of its bone within a cone round the rest pose, and leaves the twist about that axis free.
class RotationLimit : public Solver {
public:
    static void Describe(Type<RotationLimit>& type);

    /// The nearest local rotation within the cone to the one asked for; `changed` tells whether that differs.
    Quat Limit(Quat localRotation, bool* changed = nullptr) const;

    Vec3 axis = kForward;           ///< In the bone's space.
    float limit = 45.0f;            ///< Degrees.
    Quat restRotation = kIdentity;  ///< Relative to the parent.

private:
    void Pose() override;
};

}  // namespace qh
