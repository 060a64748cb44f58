/*
 * Steers the weights of animator layers from an integer parameter, one class matching layers by
 * number and the other by name.
 */
#include "game/hands/hand_layer_weights.h"

#include "engine/animation/animator.h"
#include "engine/base/text/text.h"
#include "game/hands/hand_types.h"

namespace qh {
namespace {

void FadeLayer(Animator& animator, int layer, bool on) {
    // Closes a share of the remaining gap: at 50 frames a second 0.02 * 10 = 0.2, so a weight
    // rises from 0 to 0.2, then 0.36.
    animator.SetLayerWeight(layer, Lerp(animator.LayerWeight(layer), float(on), Time::Delta() * 10.0f));
}

}  // namespace

void HandLayerWeights::OnStateUpdate(Animator& animator, const AnimatorStateInfo&, int) {
    using enum HandState;
    const auto current = HandState(animator.GetInteger("HandState"));
    for (const HandState state : {Open, GunGrip, Fist}) FadeLayer(animator, int(state), state == current);
    // Must follow the loop above, so that these copy the grip's weight of this same frame.
    for (const HandState state : {TriggerPull, HammerPull}) {
        animator.SetLayerWeight(int(state), animator.LayerWeight(int(GunGrip)));
    }
}

void HandPoseLayerWeights::OnStateUpdate(Animator& animator, const AnimatorStateInfo&, int) {
    const std::string_view state = StateOf(HandPose(animator.GetInteger("HandPose")));
    // Layer 0 is left alone. An empty state name fades out all the others.
    for (int layer = 1; layer < animator.LayerCount(); ++layer) {
        FadeLayer(animator, layer, !state.empty() && EqualsIgnoreCase(state, animator.LayerName(layer)));
    }
}

}  // namespace qh
