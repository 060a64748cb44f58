#pragma once

#include "game/body/builders/character_flex.h"
#include "game/body/builders/model_builder.h"

namespace qh {

/// A model that holds one set of meshes for each base character, under "mesh_parent", and the loose parts that
/// variations may wear, under "flex_parent". Setting up shows one set and the variation's parts.
class CharacterBuilder : public ModelBuilder {
public:
    struct Variation {
        static void Describe(Type<Variation>& type);

        std::string name = "Outlaw_01";
        CharacterBase baseCharacter = CharacterBase::Outlaw_01;
        CharacterVariation variation = CharacterVariation::Outlaw_01;
        Ref<Object> weaponPrefab;  ///< replaces the avatar's weapon
        std::shared_ptr<Material> mobileMaterial;
        std::shared_ptr<Material> mobileAlphaMaterial;
        FlexComponents flexObjects;  ///< the loose parts it wears
    };

    static void Describe(Type<CharacterBuilder>& type);

    void SetupCharacter(Ref<AvatarBase> avatar, CharacterVariation variation) override;
    void StartDeathFX(Color /*dissolveColor*/) override {}
    void StartRespawnFX(Color /*dissolveColor*/) override {}
    /// Outlaw_01 when there are none.
    CharacterVariation GetRandomVariation() const;

    // These models do not dissolve; the builder still answers.
    void EnableDissolveMaterials(Color /*dissolveColor*/) {}
    void DeathDissolveCompleted() {}
    void UpdateDissolve(float t);
    void DissolveCompleted() { RestoreMaterials(); }
    void CacheDefaultMaterials() { SaveCurrentMaterials(); }

    static constexpr bool autoPopulateCullableObject = true;

    std::vector<Variation> variations;

    MaterialList instancedMaterials;  ///< the set-up's clones, let go at the next set-up
    std::vector<Ref<Object>> meshParents;
    std::vector<Ref<CharacterFlex>> flexObjects;
    Ref<Object> cachedVariationParent;
    MaterialList dissolvingMaterials;  ///< nothing fills it

private:
    void OnCreate() override;
    void OnDestroy() override;

    const Variation* FindVariation(CharacterVariation variation) const;
    void ShowMeshParent(const Variation& entry);
    void ShowFlexParts(const Variation& entry);
};

}  // namespace qh
