/*
 * Registers the bodyPrefab field on top of the ghost layer's type and hands out the arm solvers by
 * their place in armIKs, the left at index 0 and the right at index 1. The kill, spawn and destroy
 * handlers call the ghost layer's handler before anything else.
 */
#include "game/body/tracked_body_fps.h"

#include "engine/animation/ik/arm_ik.h"
#include "engine/animation/ik/hand_poser.h"
#include "engine/base/unbuilt.h"
#include "game/hands/hand.h"
#include "game/presentation/camera/scene_camera.h"

namespace qh {

void TrackedBodyFPS::Describe(Type<TrackedBodyFPS>& type) {
    type.Base<TrackedBodyGhost>().Field("bodyPrefab", &TrackedBodyFPS::bodyPrefab);
}

void TrackedBodyFPS::SetLayerOnAll(Object& /*object*/, Layer /*layer*/) {
    Unbuilt();
}

bool TrackedBodyFPS::ShowBody(bool /*active*/) {
    Unbuilt();
    return false;
}

// Null while armIKs is empty, so test the result before using it.
Ref<ArmIK> TrackedBodyFPS::leftArmIK() const {
    return armIKs.empty() ? nullptr : armIKs[0];
}

// Needs two entries: with a single solver the size 1 is below 2, so this gives null while
// leftArmIK() already returns that solver.
Ref<ArmIK> TrackedBodyFPS::rightArmIK() const {
    return armIKs.size() < 2 ? nullptr : armIKs[1];
}

void TrackedBodyFPS::OnKillFlag() {
    TrackedBodyGhost::OnKillFlag();
    Unbuilt();
}

void TrackedBodyFPS::OnSpawnFlag() {
    TrackedBodyGhost::OnSpawnFlag();
    Unbuilt();
}

void TrackedBodyFPS::OnDestroy() {
    TrackedBodyGhost::OnDestroy();
    Unbuilt();
}

void TrackedBodyFPS::OnLateFrame() {
    Unbuilt();
}

void TrackedBodyFPS::BuildBody() {
    Unbuilt();
}

void TrackedBodyFPS::FollowEye() {
    Unbuilt();
}

void TrackedBodyFPS::FollowHandModel(const Ref<Hand>& /*hand*/, Ref<Object>& /*lastModel*/, ArmIK& /*arm*/,
                                     HandPoser& /*poser*/) {
    Unbuilt();
}

}  // namespace qh
