#pragma once

#include "engine/animation/ik/arm.h"
#include "engine/animation/ik/solver.h"

namespace qh {

/// One arm of a humanoid on its own, as on a first-person body.
class ArmIK : public Solver {
public:
    static void Describe(Type<ArmIK>& type);

    Ref<Object> hand;  ///< Its parents are the forearm, the upper arm and the shoulder.
    Arm arm;
    Event<> OnPostSolve;

private:
    void Pose() override;
};

/// Rolls a bone of an arm part of the way after the hand, so that the sleeve does not wring at the wrist.
class TwistRelaxer : public Component {
public:
    static void Describe(Type<TwistRelaxer>& type);

    Ref<ArmIK> ik;  ///< Set before the start. This runs after each of its solves.
    Ref<Object> hand;
    float weight = 0.25f;

private:
    void OnStart() override;
    void Relax();
};

}  // namespace qh
