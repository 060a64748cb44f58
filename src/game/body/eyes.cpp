#include "game/body/eyes.h"

#include "engine/base/unbuilt.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace qh {

void Eyes::Distraction::Describe(Type<Distraction>& type) {
    type.Field("transform", &Distraction::transform);
}

void Eyes::Describe(Type<Eyes>& type) {
    type.Field("lookAtTarget", &Eyes::lookAtTarget)
        .Field("lookAtWeight", &Eyes::lookAtWeight)
        .Field("mesh", &Eyes::mesh)
        .Field("head", &Eyes::head)
        .Field("leftEye", &Eyes::leftEye)
        .Field("rightEye", &Eyes::rightEye)
        .Field("enableEyeBlink", &Eyes::enableEyeBlink)
        .Field("leftEyeBlendIdx", &Eyes::leftEyeBlendIdx)
        .Field("rightEyeBlendIdx", &Eyes::rightEyeBlendIdx)
        .Field("chanceForDoubleBlink", &Eyes::chanceForDoubleBlink)
        .Field("eyeLidTransition", &Eyes::eyeLidTransition)
        .Field("blinkDuration", &Eyes::blinkDuration)
        .Field("timeBetweenBlinks", &Eyes::timeBetweenBlinks)
        .Field("glanceProbability", &Eyes::glanceProbability)
        .Field("glanceMagnitude", &Eyes::glanceMagnitude)
        .Field("blinkOnGlanceProbability", &Eyes::blinkOnGlanceProbability)
        .Field("longStareProbability", &Eyes::longStareProbability)
        .Field("longStareMaxDuration", &Eyes::longStareMaxDuration)
        .Field("glanceChestProbability", &Eyes::glanceChestProbability)
        .Field("glanceChestMaxDuration", &Eyes::glanceChestMaxDuration)
        .Field("distractions", &Eyes::distractions)
        .Field("distractionVelocity", &Eyes::distractionVelocity)
        .Field("clampWeight", &Eyes::clampWeight);
}

void Eyes::ResetLookPosition() {
    Unbuilt();
}

void Eyes::LookAt(Object& /*eye*/, Vec3 /*axis*/, Vec3 /*position*/) {
    Unbuilt();
}

void Eyes::UpdateEyeLids(float /*weight*/) {
    Unbuilt();
}

void Eyes::OpenEyeLids(float /*blinkDuration*/) {
    Unbuilt();
}

void Eyes::OnStart() {
    Unbuilt();
}

void Eyes::OnLateFrame() {
    Unbuilt();
}

}  // namespace qh
