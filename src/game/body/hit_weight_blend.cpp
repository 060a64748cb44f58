/*
 * Weighs animator layer 1 by a curve while a state plays; from normalised time 1 on it holds the
 * weight at 0 and sets a flag that entry clears.
 */
#include "game/body/hit_weight_blend.h"

#include "engine/animation/animator.h"

namespace qh {

void HitWeightBlend::Describe(Type<HitWeightBlend>& type) {
    QH_FIELDS(type.Base<StateScript>(), weightCurve);
}

void HitWeightBlend::OnStateEnter(Animator&, const AnimatorStateInfo&, int) {
    finished = false;
}

void HitWeightBlend::OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int) {
    if (state.normalizedTime >= 1.0f) {
        finished = true;
        return animator.SetLayerWeight(1, 0.0f);
    }
    animator.SetLayerWeight(1, weightCurve.Evaluate(state.normalizedTime));
}

}  // namespace qh
