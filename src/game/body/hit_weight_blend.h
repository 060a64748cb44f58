#pragma once

#include "engine/animation/animator_state.h"
#include "engine/base/math/curve.h"

namespace qh {

/// On a hit reaction's state: weighs the animator's layer 1 by a curve over the state's time, and lets go at its end.
class HitWeightBlend : public StateScript {
public:
    static void Describe(Type<HitWeightBlend>& type);

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) override;
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layer) override;

    Curve weightCurve;  ///< over the normalised time
    bool finished = false;
};

}  // namespace qh
