#include "game/body/legs/body_animated_locomotion.h"

#include "engine/animation/animator.h"
#include "engine/animation/ik/full_body_ik.h"
#include "engine/base/unbuilt.h"
#include "game/body/avatar_body.h"
#include "game/match/spawn_point.h"

namespace qh {

void BodyAnimatedLocomotion::Describe(Type<BodyAnimatedLocomotion>& type) {
    type.Field("distanceMlp", &BodyAnimatedLocomotion::distanceMlp)
        .Field("smoothTime", &BodyAnimatedLocomotion::smoothTime)
        .Field("velocityAdd", &BodyAnimatedLocomotion::velocityAdd)
        .Field("velocitySmoothTime", &BodyAnimatedLocomotion::velocitySmoothTime)
        .Field("animatorSpeedByDistance", &BodyAnimatedLocomotion::animatorSpeedByDistance)
        .Field("walkBwdSpeedMlp", &BodyAnimatedLocomotion::walkBwdSpeedMlp)
        .Field("thumbStickMoveSpeedMlp", &BodyAnimatedLocomotion::thumbStickMoveSpeedMlp)
        .Field("stepLengthByDistance", &BodyAnimatedLocomotion::stepLengthByDistance)
        .Field("stepLengthMlp", &BodyAnimatedLocomotion::stepLengthMlp)
        .Field("startMoveDistanceThreshold", &BodyAnimatedLocomotion::startMoveDistanceThreshold)
        .Field("startMoveVelocityThreshold", &BodyAnimatedLocomotion::startMoveVelocityThreshold)
        .Field("increaseStartMoveThresholdsByHandHeight",
               &BodyAnimatedLocomotion::increaseStartMoveThresholdsByHandHeight)
        .Field("maxDistanceFromHMD", &BodyAnimatedLocomotion::maxDistanceFromHMD)
        .Field("headForwardAxis", &BodyAnimatedLocomotion::headForwardAxis)
        .Field("positionOffset", &BodyAnimatedLocomotion::positionOffset)
        .Field("lerpPosition", &BodyAnimatedLocomotion::lerpPosition);
}

void BodyAnimatedLocomotion::Initiate(Ref<Animator> /*animator*/, Ref<FullBodyIK> /*solver*/,
                                      Ref<AvatarBody> /*body*/) {
    Unbuilt();
}

void BodyAnimatedLocomotion::OnRespawn(Ref<SpawnPoint> /*spawnPoint*/) {
    Unbuilt();
}

void BodyAnimatedLocomotion::OnLateFrame() {
    LateUpdate();
}

void BodyAnimatedLocomotion::LateUpdate() {
    Unbuilt();
}

Vec3 BodyAnimatedLocomotion::GetCOM() const {
    Unbuilt();
    return kZero;
}

}  // namespace qh
