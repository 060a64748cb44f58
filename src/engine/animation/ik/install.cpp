/*
 * Registers the component types for inverse kinematics and adds Solver::SolveAll to the frame's
 * Solvers phase, which gives each enabled solver its turn without a call of its own.
 */
#include "engine/animation/ik/aim_ik.h"
#include "engine/animation/ik/arm_ik.h"
#include "engine/animation/ik/full_body_ik.h"
#include "engine/animation/ik/ground_ik.h"
#include "engine/animation/ik/hand_poser.h"
#include "engine/animation/ik/hit_reaction_ik.h"
#include "engine/animation/ik/limb_ik.h"
#include "engine/animation/ik/look_at_ik.h"
#include "engine/animation/ik/rotation_limit.h"
#include "engine/scene/frame.h"

namespace qh {

void InstallIK() {
    Types::Register<AimIK, ArmIK, FullBodyIK, GroundIK, HandPoser, HitReactionIK, LimbIK, LookAtIK, RotationLimit,
                    TwistRelaxer>();
    Frame::Add(Phase::Solvers, Solver::SolveAll);
}

}  // namespace qh
