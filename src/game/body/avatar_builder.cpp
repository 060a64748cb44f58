/*
 * Lists the builder's serialized fields for the type system and defines its methods. The set-up,
 * swap and dissolve methods consist of a call to Unbuilt and use none of their arguments. Creation
 * passes to ModelBuilder, and destruction drops the material lists.
 */
#include "game/body/avatar_builder.h"

#include "engine/base/unbuilt.h"

namespace qh {

void AvatarBuilder::Variation::Describe(Type<Variation>& type) {
    // The quoted names are the keys under which the fields are registered, so renaming a member
    // need not change its key.
    type.Field("name", &Variation::name)
        .Field("variation", &Variation::variation)
        .Field("swapMaterials", &Variation::swapMaterials)
        .Field("swapObjects", &Variation::swapObjects);
}

void AvatarBuilder::Describe(Type<AvatarBuilder>& type) {
    // The base is named first, so that ModelBuilder's fields are part of this type as well.
    type.Base<ModelBuilder>()
        .Field("baseMaterials", &AvatarBuilder::baseMaterials)
        .Field("baseObjects", &AvatarBuilder::baseObjects)
        .Field("defaultShader", &AvatarBuilder::defaultShader)
        .Field("defaultDissolveShader", &AvatarBuilder::defaultDissolveShader)
        .Field("defaultAlphaShader", &AvatarBuilder::defaultAlphaShader)
        .Field("defaultAlphaDissolveShader", &AvatarBuilder::defaultAlphaDissolveShader)
        .Field("variations", &AvatarBuilder::variations);
}

void AvatarBuilder::SetRenderQueueOverride(int /*renderQueueOverride*/, float /*dissolveTime*/, bool /*immediately*/) {
    Unbuilt();
}

void AvatarBuilder::SetupCharacter(Ref<AvatarBase> /*avatar*/, CharacterVariation /*variation*/) {
    Unbuilt();
}

void AvatarBuilder::StartDeathFX(Color /*dissolveColor*/) {
    Unbuilt();
}

void AvatarBuilder::StartRespawnFX(Color /*dissolveColor*/) {
    Unbuilt();
}

void AvatarBuilder::RewindPreviousChanges() {
    Unbuilt();
}

void AvatarBuilder::SwapObjects(const Variation& /*variationToUse*/) {
    Unbuilt();
}

void AvatarBuilder::InitDissolveMaterials() {
    Unbuilt();
}

void AvatarBuilder::SaveCurrentMaterials() {
    Unbuilt();
}

void AvatarBuilder::EnableDissolveMaterials(Color /*dissolveColor*/) {
    Unbuilt();
}

void AvatarBuilder::UpdateDissolve(float /*t*/) {
    Unbuilt();
}

void AvatarBuilder::OnCreate() {
    ModelBuilder::OnCreate();
}

void AvatarBuilder::OnDestroy() {
    // Clearing gives up this builder's shared references; a material that something else still
    // holds lives on.
    clonedMaterials.clear();
    dissolvingMaterials.clear();
}

void AvatarBuilder::SwapMaterials(const Variation& /*variationToUse*/) {
    Unbuilt();
}

// The last parameter takes any member function of this class that has no arguments and returns
// nothing.
void AvatarBuilder::Dissolve(float /*from*/, float /*to*/, Color /*dissolveColor*/, void (AvatarBuilder::*)()) {
    Unbuilt();
}

std::shared_ptr<Shader> AvatarBuilder::OtherForm(const std::shared_ptr<Shader>& shader, bool /*dissolving*/) const {
    Unbuilt();
    // The caller gets back the shader it passed in, null included.
    return shader;
}

}  // namespace qh
