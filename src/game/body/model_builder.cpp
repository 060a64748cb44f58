/*
 * Describes the fields of the model builder and its face poses, sets the current pose to the
 * default one on creation, and tells whether a renderer's object is itself active.
 */
#include "game/body/model_builder.h"

#include "engine/base/unbuilt.h"
#include "engine/render/renderer.h"

namespace qh {

void ModelBuilder::FacePose::Describe(Type<FacePose>& type) {
    // Each name is spelled out apart from its member, so renaming a member leaves the described
    // name as it was, and the two must be kept paired by hand.
    type.Field("name", &FacePose::name)
        .Field("handPose", &FacePose::handPose)
        .Field("requiresBothHands", &FacePose::requiresBothHands)
        .Field("blendTime", &FacePose::blendTime)
        .Field("idle", &FacePose::idle)
        .Field("frown", &FacePose::frown)
        .Field("laugh", &FacePose::laugh)
        .Field("smile", &FacePose::smile)
        .Field("smirk", &FacePose::smirk)
        .Field("surprise", &FacePose::surprise);
}

void ModelBuilder::Describe(Type<ModelBuilder>& type) {
    type.Field("nameTagPrefab", &ModelBuilder::nameTagPrefab)
        .Field("dissolveTimeSecs", &ModelBuilder::dissolveTimeSecs)
        .Field("facePoses", &ModelBuilder::facePoses);
}

CharacterVariation ModelBuilder::ValidVariation(CharacterVariation variation, std::string_view /*who*/) {
    Unbuilt();
    return variation;
}

void ModelBuilder::SetTeam(Team /*team*/) {
    Unbuilt();
}

void ModelBuilder::SetHandPoses(HandPose /*left*/, HandPose /*right*/, float /*shotsPerSecond*/) {
    Unbuilt();
}

void ModelBuilder::SetOverrideShader(std::shared_ptr<Shader> /*shader*/) {
    Unbuilt();
}

void ModelBuilder::SaveCurrentMaterials() {
    Unbuilt();
}

void ModelBuilder::RestoreMaterials() {
    Unbuilt();
}

void ModelBuilder::UpdatePose(float /*t*/) {
    Unbuilt();
}

void ModelBuilder::OnCreate() {
    currentPose = defaultPose;
}

void ModelBuilder::CreateNameTag(Ref<AvatarBase> /*avatar*/) {
    Unbuilt();
}

void ModelBuilder::BlendFace(const FacePose& /*pose*/) {
    Unbuilt();
}

// Asks for the object's own active flag rather than IsActive, so a parent that is switched off
// does not by itself make this false.
bool IsOwnObjectActive(const Renderer& renderer) {
    return renderer.GetObject().IsActiveSelf();
}

}  // namespace qh
