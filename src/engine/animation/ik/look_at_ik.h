#pragma once

#include "engine/animation/humanoid.h"
#include "engine/animation/ik/solver.h"

namespace qh {

/// Turns the spine, head and eyes of the humanoid below it towards a point. Each turns its share of what is left.
class LookAtIK : public Solver {
public:
    static void Describe(Type<LookAtIK>& type);

    Vec3 targetPosition;
    Vec3 eyesOffset;  ///< World metres added to the point that the eyes look at.
    float bodyWeight = 0.5f;
    float headWeight = 0.5f;
    float eyesWeight = 1.0f;
    float clampWeight = 0.5f;      ///< As in ClampDirection, for spine and head.
    float eyesClampWeight = 0.7f;  ///< Likewise for the eyes.

private:
    void OnCreate() override;
    void Pose() override;

    void Look(HumanoidBone bone, const Object& from, Vec3 point, float share, float clamp);

    Humanoid bones;
};

}  // namespace qh
