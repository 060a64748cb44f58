#include "game/ai/bots/cover_state.h"

#include "engine/animation/animator.h"

namespace qh {

void CoverState::Describe(Type<CoverState>& type) {
    QH_FIELDS(type, coverState, coverAnimations);
}

void CoverState::OnStateEnter(Animator& animator, const AnimatorStateInfo& /*info*/, int layer) {
    // A warning for whoever edits the controller: that step should go through the centre.
    if (!animator.IsInTransition(layer)) return;
    const AnimatorTransitionInfo transition = animator.CurrentTransition(layer);
    if (transition.from == "CoverState.Standing" && transition.to == "CoverState.StandingLeft") {
        Log::Error("transition TO standingLeft");
    }
}

}  // namespace qh
