/*
 * Dresses an avatar model in a variation and dissolves it on death and respawn. SetupCharacter
 * undoes the previous swaps, applies the new ones, makes dissolve copies of the resulting
 * materials and then saves the materials in use. The copies must come after the swaps, or they
 * would show the old look. A dissolve puts those copies on the renderers and tweens their
 * _Dissolve value. The origMaterials and swappedObjects records are what the next set-up uses to
 * undo this one.
 */
#include "game/body/builders/avatar_builder.h"

#include "engine/base/text/text.h"
#include "engine/render/components/renderer.h"
#include "game/avatar/avatar_base.h"

namespace qh {

void AvatarBuilder::Variation::Describe(Type<Variation>& type) {
    QH_FIELDS(type, name, variation, swapMaterials, swapObjects);
}

void AvatarBuilder::Describe(Type<AvatarBuilder>& type) {
    QH_FIELDS(type.Base<ModelBuilder>(), baseMaterials, baseObjects, defaultShader, defaultDissolveShader,
              defaultAlphaShader, defaultAlphaDissolveShader, variations);
}

void AvatarBuilder::SetRenderQueueOverride(int renderQueueOverride, float dissolveTime, bool immediately) {
    const int queue = renderQueueOverride != 0 ? renderQueueOverride : defaultRenderQueue;
    for (int i = 0; i < AvatarBase::allAvatars.Count(); ++i) {
        const Ref<AvatarBase> avatar = AvatarBase::allAvatars[i];
        // Spectators and avatars without this kind of builder are left as they are.
        if (!avatar || avatar->IsSpectator()) continue;
        const Ref<AvatarBuilder> builder = avatar->Builder();
        if (!builder) continue;
        // The raw value is stored, so 0 keeps meaning the default, and EnableDissolveMaterials
        // resolves it when a dissolve starts.
        builder->renderQeueueOverride = renderQueueOverride;
        builder->dissolveTimeOverride = dissolveTime;
        // Otherwise the queue reaches the dissolve copies only at the next dissolve, and the
        // cached materials keep the one they have.
        if (!immediately) continue;
        for (const MaterialList* list : {&builder->cachedMaterials, &builder->dissolvingMaterials}) {
            for (const std::shared_ptr<Material>& material : *list) {
                if (material) material->SetRenderQueue(queue);
            }
        }
    }
}

void AvatarBuilder::SetupCharacter(Ref<AvatarBase> avatar, CharacterVariation variation) {
    // The value is cached as requested, before ValidVariation may replace it.
    cachedVariation = variation;
    variation = ValidVariation(variation, "[AvatarBuilder] SetupCharacter called with an invalid variation: ");
    CreateNameTag(avatar);
    const auto entry = std::ranges::find(variations, variation, &Variation::variation);
    // An unlisted variation gets its name tag but leaves the model's look alone, earlier swaps
    // included.
    if (entry == variations.end()) return;

    if (!baseMaterials.empty() && !entry->swapMaterials.empty()) {
        // The two lists are paired by index. This check comes before the rewind, so a mismatch
        // keeps the previous look whole.
        if (baseMaterials.size() != entry->swapMaterials.size()) {
            Log::Error("[AvatarBuilder] SetupCharacter() missmatched count for baseMaterials and variationToUse");
            return;
        }
        RewindPreviousChanges();
        SwapMaterials(*entry);
    } else {
        // A variation without material swaps must still undo those of the one before it.
        RewindPreviousChanges();
    }
    SwapObjects(*entry);
    InitDissolveMaterials();
    SaveCurrentMaterials();
}

void AvatarBuilder::SwapMaterials(const Variation& variationToUse) {
    for (const Ref<Renderer>& renderer : GetComponentsInChildren<Renderer>(Inactive::Include)) {
        // Renderers whose own object is off are passed over, so they get no swap and no record to
        // rewind.
        if (!IsOwnObjectActive(*renderer)) continue;
        MaterialList materials = renderer->SharedMaterials();
        // The list is recorded before a slot changes, since the rewind needs what the renderer
        // had. Matching is by material identity: a slot holding baseMaterials[1] takes
        // swapMaterials[1], and a slot that matches none stays.
        origMaterials[renderer] = materials;
        bool changed = false;
        for (std::shared_ptr<Material>& slot : materials) {
            for (size_t i = 0; i < baseMaterials.size(); ++i) {
                if (slot != baseMaterials[i]) continue;
                slot = variationToUse.swapMaterials[i];
                changed = true;
            }
        }
        if (changed) renderer->SetSharedMaterials(materials);
    }
}

void AvatarBuilder::RewindPreviousChanges() {
    for (const auto& [renderer, materials] : origMaterials) {
        // A renderer may have been destroyed since the swap.
        if (renderer) renderer->SetSharedMaterials(materials);
    }
    origMaterials.clear();
    for (const SwappedObject& swap : swappedObjects) {
        if (swap.swapped) swap.swapped->SetActive(false);
        if (swap.original) swap.original->SetActive(true);
    }
    // Both records are emptied, so a second rewind in a row changes nothing.
    swappedObjects.clear();
}

void AvatarBuilder::SwapObjects(const Variation& variationToUse) {
    if (baseObjects.empty() || variationToUse.swapObjects.empty()) return;
    if (baseObjects.size() != variationToUse.swapObjects.size()) {
        Log::Error("[AvatarBuilder] SetupCharacter() missmatched count for baseObjects and swapObjects");
        return;
    }
    for (size_t i = 0; i < baseObjects.size(); ++i) {
        const Ref<Object>& original = baseObjects[i];
        const Ref<Object>& swapped = variationToUse.swapObjects[i];
        if (original == swapped) continue;
        // Either side may be null: a base object with a null partner is just hidden, and a null
        // base just has its partner shown. The pair is recorded in both cases.
        if (original) original->SetActive(false);
        if (swapped) swapped->SetActive(true);
        swappedObjects.push_back({original, swapped});
    }
}

void AvatarBuilder::InitDissolveMaterials() {
    // Only the map starts afresh; dissolvingMaterials goes on growing, and UpdateDissolve writes
    // to the earlier copies too.
    dissolveMaterials.clear();
    for (const Ref<Renderer>& renderer : cachedRenderers) {
        if (!renderer || !IsOwnObjectActive(*renderer) || Contains(ToLower(renderer->Name()), "shadow")) continue;
        MaterialList shared = renderer->SharedMaterials();
        MaterialList copies;
        // A null material gets a null copy, so the copies keep the renderer's slot order and
        // count: three slots with the second empty give copy, null, copy.
        for (std::shared_ptr<Material>& material : shared) {
            // A copy of its own, so that another avatar's set-up cannot take its dissolve shader away.
            std::shared_ptr<Material>& copy = copies.emplace_back(material ? material->Copy() : nullptr);
            if (!copy) continue;
            copy->name += " (Instance)";
            copy->SetShader(OtherForm(copy->GetShader(), true));
            dissolvingMaterials.push_back(copy);
        }
        dissolveMaterials[renderer] = std::move(copies);
    }
}

void AvatarBuilder::SaveCurrentMaterials() {
    currentMaterials.clear();
    for (const Ref<Renderer>& renderer : cachedRenderers) {
        if (!renderer || !IsOwnObjectActive(*renderer)) continue;
        // The map keeps pointers to the same materials, so the shader change below shows through
        // the saved list as well.
        const MaterialList& saved = currentMaterials[renderer] = renderer->SharedMaterials();
        for (const std::shared_ptr<Material>& material : saved) {
            cachedMaterials.push_back(material);
            // This changes the shared material itself, and so each renderer that uses it. The
            // dissolve copies are separate objects and keep their own shader.
            if (material) material->SetShader(OtherForm(material->GetShader(), false));
        }
    }
}

std::shared_ptr<Shader> AvatarBuilder::OtherForm(const std::shared_ptr<Shader>& shader, bool dissolving) const {
    if (dissolving) {
        // Each case needs its counterpart to be set. With dissolving true, defaultAlphaShader
        // gives defaultAlphaDissolveShader; if that one is null, or the shader is not a listed
        // default, the argument comes back unchanged.
        if (shader == defaultShader && defaultDissolveShader) return defaultDissolveShader;
        if (shader == defaultAlphaShader && defaultAlphaDissolveShader) return defaultAlphaDissolveShader;
    } else {
        if (shader == defaultDissolveShader && defaultShader) return defaultShader;
        if (shader == defaultAlphaDissolveShader && defaultAlphaShader) return defaultAlphaShader;
    }
    return shader;
}

void AvatarBuilder::StartDeathFX(Color dissolveColor) {
    // At 0 the body is whole and at 1 it is gone, so death runs upwards and respawn downwards.
    Dissolve(0.0f, 1.0f, dissolveColor, &AvatarBuilder::DeathDissolveCompleted);
}

void AvatarBuilder::StartRespawnFX(Color dissolveColor) {
    Dissolve(1.0f, 0.0f, dissolveColor, &AvatarBuilder::DissolveCompleted);
}

void AvatarBuilder::Dissolve(float from, float to, Color dissolveColor, void (AvatarBuilder::*completed)()) {
    // A respawn can start while the death dissolve still runs. Without the cancel, two tweens
    // would write _Dissolve at once.
    lastRespawnId.Cancel();
    // The copies go onto the renderers before the tween starts, as its updates touch only copies.
    EnableDissolveMaterials(dissolveColor);
    lastRespawnId = Tweens::Value(&GetObject(), from, to, DissolveTime(), {this, &AvatarBuilder::UpdateDissolve})
                        .OnComplete({this, completed});
}

void AvatarBuilder::EnableDissolveMaterials(Color dissolveColor) {
    // The static makes the property lookup happen once, on the first call.
    static const PropertyId dissolveColorId("_DissolveColor");
    const int queue = renderQeueueOverride != 0 ? renderQeueueOverride : defaultRenderQueue;
    for (const Ref<Renderer>& renderer : cachedRenderers) {
        if (!renderer || !IsOwnObjectActive(*renderer)) continue;
        const auto copies = dissolveMaterials.find(renderer);
        // Renderers that InitDissolveMaterials passed over, such as shadows, have no copies and
        // keep their materials.
        if (copies == dissolveMaterials.end()) continue;
        for (const std::shared_ptr<Material>& copy : copies->second) {
            if (!copy) continue;
            copy->SetRenderQueue(queue);
            if (copy->HasProperty(dissolveColorId)) copy->SetColor(dissolveColorId, dissolveColor);
        }
        renderer->SetSharedMaterials(copies->second);
    }
}

void AvatarBuilder::UpdateDissolve(float t) {
    static const PropertyId dissolveId("_Dissolve");
    for (const std::shared_ptr<Material>& material : dissolvingMaterials) {
        // A copy whose shader had no dissolve form may lack the property and is skipped.
        if (material && material->HasProperty(dissolveId)) material->SetFloat(dissolveId, t);
    }
}

void AvatarBuilder::OnCreate() {
    ModelBuilder::OnCreate();
    // Shaders set in the content win; the lookup by name fills only the empty ones.
    if (!defaultShader) defaultShader = Shader::Find("Characters/Characters_Optimized_RimLight");
    if (!defaultDissolveShader)
        defaultDissolveShader = Shader::Find("Characters/Characters_Optimized_RimLight + Dissolve");
    if (!defaultAlphaShader) defaultAlphaShader = Shader::Find("Characters/Characters_Optimized_RimLight_Alpha");
    if (!defaultAlphaDissolveShader) {
        defaultAlphaDissolveShader = Shader::Find("Characters/Characters_Optimized_RimLight_Alpha + Dissolve");
    }
    // Inactive renderers are listed too, because a variation may switch them on later. That is why
    // users of this list test for activity each time.
    cachedRenderers = GetComponentsInChildren<Renderer>(Inactive::Include);
}

void AvatarBuilder::OnDestroy() {
    clonedMaterials.clear();
    dissolveMaterials.clear();
    dissolvingMaterials.clear();
}

}  // namespace qh
