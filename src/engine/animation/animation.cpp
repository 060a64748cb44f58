/*
 * Hooks animation into the engine: registers the two component types, adds a step over all
 * instances of each to the frame's animation phase, then installs IK and ragdolls.
 */
#include "engine/animation/animation.h"

#include "engine/animation/animator.h"
#include "engine/animation/clip_player.h"
#include "engine/animation/ik/solver.h"
#include "engine/animation/ragdoll/ragdoll_controller.h"
#include "engine/animation/step_list.h"
#include "engine/scene/frame.h"

namespace qh {

void InstallAnimation() {
    Types::Register<Animator, ClipPlayer>();
    Frame::Add(Phase::Animation, StepList<Animator>::StepAll);
    Frame::Add(Phase::Animation, StepList<ClipPlayer>::StepAll);
    InstallIK();
    InstallRagdolls();
}

}  // namespace qh
