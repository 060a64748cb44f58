/*
 * Dresses a character by showing one mesh parent and the flex parts that a variation covers.
 * OnCreate collects both kinds of child and hides them; SetupCharacter then finds the variation,
 * switches the parts, has LODTools set up the materials and saves the result. The
 * cachedVariationParent set by ShowMeshParent decides whether the material steps run at all and
 * which renderers they cover.
 */
#include "game/body/builders/character_builder.h"

#include "engine/base/math/random.h"
#include "engine/base/text/text.h"
#include "engine/render/components/renderer.h"
#include "game/avatar/avatar_base.h"
#include "game/presentation/visibility/cullable_object.h"
#include "game/presentation/visibility/lod_tools.h"

namespace qh {

void CharacterBuilder::Variation::Describe(Type<Variation>& type) {
    QH_FIELDS(type, name, baseCharacter, variation, weaponPrefab, mobileMaterial, mobileAlphaMaterial, flexObjects);
}

void CharacterBuilder::Describe(Type<CharacterBuilder>& type) {
    QH_FIELDS(type.Base<ModelBuilder>(), variations);
}

void CharacterBuilder::SetupCharacter(Ref<AvatarBase> avatar, CharacterVariation variation) {
    // The request is cached as it came, before validation or the fallback below can change it.
    cachedVariation = variation;
    variation =
        ValidVariation(variation, "[CharacterBuilder] Exception: SetupCharacter called with an invalid variation: ");
    CreateNameTag(avatar);
    if (variations.empty()) return;
    const Variation* entry = FindVariation(variation);
    if (!entry) {
        // An unlisted variation takes the first entry, so a non-empty list always yields some
        // look.
        entry = &variations.front();
        Log::Error("[CharacterBuilder] ERROR - variation '{}' not found.  Using '{}'", EnumName(variation),
                   EnumName(entry->variation));
    }

    // The clones of the last set-up go now; an override's copies went when it ended.
    RestoreMaterials();
    instancedMaterials.clear();
    // An entry without a weapon prefab leaves the avatar's present weapon alone.
    if (avatar && entry->weaponPrefab) avatar->weaponPrefab = entry->weaponPrefab;
    ShowMeshParent(*entry);
    ShowFlexParts(*entry);
    if (const Ref<CullableObject> cullable = GetComponent<CullableObject>()) cullable->AutoPopulate(true);
    // Without a mesh parent there are no materials to set up, but the name tag, weapon and flex
    // parts have already been applied.
    if (!cachedVariationParent) return;

    for (std::shared_ptr<Material>& clone :
         LODTools::SetupAvatar(*cachedVariationParent, entry->mobileMaterial, entry->mobileAlphaMaterial)) {
        // The clones are held here until the next set-up or the builder's destruction.
        instancedMaterials.push_back(std::move(clone));
    }
    // The list now covers just the chosen mesh, hidden children included, and is gathered after
    // LODTools has run.
    cachedRenderers = cachedVariationParent->GetComponentsInChildren<Renderer>(Inactive::Include);
    SaveCurrentMaterials();
}

const CharacterBuilder::Variation* CharacterBuilder::FindVariation(CharacterVariation variation) const {
    const auto found = std::ranges::find(variations, variation, &Variation::variation);
    // The pointer leads into the variations vector, so it holds only while that vector is
    // unchanged. Of duplicate entries the first is found.
    return found == variations.end() ? nullptr : &*found;
}

void CharacterBuilder::ShowMeshParent(const Variation& entry) {
    const std::string wanted = EnumName(entry.baseCharacter);
    cachedVariationParent = nullptr;
    for (const Ref<Object>& parent : meshParents) {
        if (!parent) continue;
        // Letter case is ignored, so a parent named "ABC" matches a wanted "abc". The first match
        // wins, and a later parent of the same name is hidden like the rest.
        const bool match = !cachedVariationParent && ToLower(parent->Name()) == ToLower(wanted);
        parent->SetActive(match);
        if (match) cachedVariationParent = parent;
    }
    if (cachedVariationParent) {
        GetObject().SetName(fmt::format("Model ({})", cachedVariationParent->Name()));
    } else {
        Log::Error(
            "[CharacterBuilder] ERROR - could not find variation parent for: {}  Are the mesh parents named "
            "correctly?",
            wanted);
    }
}

void CharacterBuilder::ShowFlexParts(const Variation& entry) {
    for (const Ref<CharacterFlex>& part : flexObjects) {
        // Each part is set either way, so parts of the previous variation go off when the new one
        // does not cover them.
        if (part) part->SetEnabled(entry.flexObjects.Covers(part->flexComponent));
    }
}

CharacterVariation CharacterBuilder::GetRandomVariation() const {
    // An empty list has no index to draw, so a fixed variation is returned.
    if (variations.empty()) return CharacterVariation::Outlaw_01;
    return variations[Random::Index(variations)].variation;
}

void CharacterBuilder::UpdateDissolve(float t) {
    static const PropertyId dissolve("_Dissolve");
    for (const std::shared_ptr<Material>& material : dissolvingMaterials) {
        // Materials without the property are left alone.
        if (material && material->HasProperty(dissolve)) material->SetFloat(dissolve, t);
    }
}

void CharacterBuilder::OnCreate() {
    ModelBuilder::OnCreate();
    // If this child is absent the list stays empty, and ShowMeshParent will report that it found
    // no parent.
    if (const Ref<Object> meshes = GetObject().Find("mesh_parent")) {
        for (Object& parent : meshes->Children()) meshParents.push_back(&parent);
    }
    if (const Ref<Object> flexes = GetObject().Find("flex_parent")) {
        for (Object& part : flexes->Children()) {
            if (const Ref<CharacterFlex> flex = part.GetComponent<CharacterFlex>()) {
                flexObjects.push_back(flex);
            } else {
                // Such a child stays out of flexObjects, so it is never switched on or off here.
                Log::Error("[CharacterBuilder] Flex object is missing a CharacterFlex component: {}", part.Name());
            }
        }
    }
    // Everything starts hidden, and SetupCharacter turns on what the variation needs.
    for (const Ref<Object>& parent : meshParents) parent->SetActive(false);
    for (const Ref<CharacterFlex>& part : flexObjects) part->SetEnabled(false);
}

void CharacterBuilder::OnDestroy() {
    instancedMaterials.clear();
    clonedMaterials.clear();
}

}  // namespace qh
