/*
 * Binds the fields that content may set on a builder and its variations, and ties the builder's
 * life to its materials: creation runs the base's start, and destruction drops the clones.
 */
#include "game/body/character_builder.h"

#include "engine/base/unbuilt.h"

namespace qh {

void CharacterBuilder::Variation::Describe(Type<Variation>& type) {
    type.Field("name", &Variation::name)
        .Field("baseCharacter", &Variation::baseCharacter)
        .Field("variation", &Variation::variation)
        .Field("weaponPrefab", &Variation::weaponPrefab)
        .Field("mobileMaterial", &Variation::mobileMaterial)
        .Field("mobileAlphaMaterial", &Variation::mobileAlphaMaterial)
        .Field("flexObjects", &Variation::flexObjects);
}

void CharacterBuilder::Describe(Type<CharacterBuilder>& type) {
    type.Base<ModelBuilder>().Field("variations", &CharacterBuilder::variations);
}

void CharacterBuilder::SetupCharacter(Ref<AvatarBase> /*avatar*/, CharacterVariation /*variation*/) {
    Unbuilt();
}

CharacterVariation CharacterBuilder::GetRandomVariation() const {
    Unbuilt();
    return CharacterVariation::Outlaw_01;
}

void CharacterBuilder::UpdateDissolve(float /*t*/) {
    Unbuilt();
}

void CharacterBuilder::OnCreate() {
    // The base looks up the head bone and head mesh here; without this call both would stay null,
    // and SetHandPoses would return early.
    ModelBuilder::OnCreate();
}

void CharacterBuilder::OnDestroy() {
    // Gives up only this list's shared ownership: a material that something else still holds lives
    // on.
    instancedMaterials.clear();
}

const CharacterBuilder::Variation* CharacterBuilder::FindVariation(CharacterVariation /*variation*/) const {
    Unbuilt();
    return nullptr;
}

void CharacterBuilder::ShowMeshParent(const Variation& /*entry*/) {
    Unbuilt();
}

void CharacterBuilder::ShowFlexParts(const Variation& /*entry*/) {
    Unbuilt();
}

}  // namespace qh
