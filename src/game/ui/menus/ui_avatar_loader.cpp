/*
 * Keeps one pooled model on show for the selected variation and fills a row of icons that can
 * change it. A selection, from an icon, a caller or the profile's event, sets selectedVariation,
 * lets PickPrefab find the prefab and then calls LoadObject, which swaps the model. lastPrefab and
 * lastVariation remember what was loaded, so that repeating a choice does not replay the swap.
 * Icons are made once in OnStart and refilled by UpdateAvatarIcons from avail and locked.
 */
#include "game/ui/menus/ui_avatar_loader.h"

#include "engine/render/assets/texture.h"
#include "game/app/game_manager.h"
#include "game/body/builders/avatar_builder.h"
#include "game/body/builders/character_builder.h"
#include "game/core/game_utils.h"
#include "game/core/pools/object_pool.h"
#include "game/core/pools/scene_pool.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/ui/menus/ui_avatar_icon.h"

namespace qh {

void UIAvatarLoader::CharPrefab::Describe(Type<CharPrefab>& type) {
    QH_FIELDS(type, character, prefab);
}

void UIAvatarLoader::CharVariation::Describe(Type<CharVariation>& type) {
    QH_FIELDS(type, variation, name, texture);
}

void UIAvatarLoader::Describe(Type<UIAvatarLoader>& type) {
    QH_FIELDS(type, prefab, meshOffset, meshAngles, autoUpdateWhenProfileChanges, respawnSound, respawnFXPrefab,
              playFxWhenEmpty, scenePool, charPrefabs, avatarIconPrefab, unlockedIcons, lockedIcons, variations,
              selectedCharacter, selectedVariation);
}

void UIAvatarLoader::OnCreate() {
    // PickPrefab and Clear overwrite prefab, so the authored one is kept apart for PickPrefab to
    // fall back on.
    authoredPrefab = prefab;
    GameManager::OnPreSceneLoad.Subscribe(this, &UIAvatarLoader::OnPreSceneLoad);
}

void UIAvatarLoader::OnDestroy() {
    GameManager::OnPreSceneLoad.Unsubscribe(this);
}

void UIAvatarLoader::OnEnable() {
    // Catches a prefab that was changed while the loader was disabled. On the first enable
    // lastPrefab is still null, and the load is left to OnStart.
    if (prefab != lastPrefab && lastPrefab) LoadObject(prefab);
    if (autoUpdateWhenProfileChanges) {
        PlayerProfile::OnAvatarSelectionUpdated.Subscribe(this, &UIAvatarLoader::OnAvatarSelectionUpdated);
    }
}

void UIAvatarLoader::OnDisable() {
    PlayerProfile::OnAvatarSelectionUpdated.Unsubscribe(this);
}

void UIAvatarLoader::OnStart() {
    if (prefab) LoadObject(prefab);
    if (!avatarIconPrefab) return;
    const auto makeIcons = [&](const std::vector<Ref<Object>>& places, bool canShowLocked) {
        for (const Ref<Object>& place : places) {
            if (!place) continue;
            const Ref<UIAvatarIcon> icon = GameUtils::Instantiate<UIAvatarIcon>(avatarIconPrefab, place);
            if (!icon) continue;
            icon->canShowLocked = canShowLocked;
            icon->HideImmediately();
            avatarIcons.Add(icon);
        }
    };
    // The order matters: UpdateAvatarIcons fills the list from the front and expects the locked
    // places after the unlocked ones.
    makeIcons(unlockedIcons, false);
    makeIcons(lockedIcons, true);
}

void UIAvatarLoader::ReleaseObject() {
    if (!currentObject) return;
    // The model has to go back to the pool it came from, so scenePool must not change while a
    // model is shown.
    if (scenePool) {
        scenePool->Release(currentObject);
    } else {
        ObjectPool::Release(currentObject);
    }
    currentObject = nullptr;
}

// The old model is released before the new one is taken. Null just empties the place. Callers set
// selectedVariation beforehand, since the builders dress the model from it.
void UIAvatarLoader::LoadObject(Ref<Object> prefabToLoad) {
    ReleaseObject();
    if (prefabToLoad) {
        currentObject = scenePool ? scenePool->InstantiateFromPool(prefabToLoad, Position(), Rotation())
                                  : ObjectPool::Instantiate(prefabToLoad, Position(), Rotation());
    }
    if (currentObject) {
        // At the loader's own scale, so that a stand on a board shows a figure that fits the board.
        currentObject->SetParent(&GetObject(), Keep::LocalPose);
        currentObject->SetLocalPose(meshOffset, Quat(glm::radians(meshAngles)));
        currentObject->SetLocalScale(prefabToLoad->LocalScale());
        if (const Ref<AvatarBuilder> builder =
                currentObject->GetComponentInChildren<AvatarBuilder>(Inactive::Include)) {
            builder->SetupCharacter(nullptr, selectedVariation);
        } else if (const Ref<CharacterBuilder> character =
                       currentObject->GetComponentInChildren<CharacterBuilder>(Inactive::Include)) {
            character->SetupCharacter(nullptr, selectedVariation);
        }
        currentObject->SetActive(true);  // a pool hands its copies out inactive
    }
    // An emptied place plays the sound and effect too, unless playFxWhenEmpty is off.
    if (prefabToLoad || playFxWhenEmpty) {
        respawnSound.PlayAt(Position());
        if (respawnFXPrefab) FXManager::StartFX(respawnFXPrefab, Position(), Rotation(), nullptr, 2.0f);
    }
    lastPrefab = prefabToLoad;
}

void UIAvatarLoader::Clear() {
    prefab = nullptr;
    // With Undefined here, OnVariationSelected loads the model again even when the same variation
    // is chosen next.
    lastVariation = CharacterVariation::Undefined;
    LoadObject(nullptr);
    HideIcons();
}

void UIAvatarLoader::HideIcons() {
    for (const Ref<UIAvatarIcon>& icon : avatarIcons) {
        if (icon) icon->Hide();
    }
}

// The first entry for the variation's base character wins. Without one the current prefab stays,
// and the authored prefab steps in when there is none, as after Clear.
void UIAvatarLoader::PickPrefab() {
    const CharacterBase base = PlayerProfile::GetBaseCharacter(selectedVariation);
    for (const CharPrefab& entry : charPrefabs) {
        if (entry.character == base) {
            prefab = entry.prefab;
            return;
        }
    }
    if (!prefab) prefab = authoredPrefab;
}

void UIAvatarLoader::OnVariationSelected(CharacterVariation variation, bool saveToProfile) {
    // A repeated choice is dropped, except while lastVariation is Undefined, when no variation has
    // been loaded yet or Clear has run.
    if (variation == selectedVariation && lastVariation != CharacterVariation::Undefined) return;
    if (saveToProfile) {
        if (const Ref<PlayerProfile> profile = GameManager::UserProfile()) {
            profile->SetCharacterVariation(selectedCharacter, variation);
        }
    }
    selectedVariation = variation;
    PickPrefab();
    // If the profile raises OnAvatarSelectionUpdated during the save above, a loader that follows
    // it has already loaded this variation in the nested call, and a second load would repeat
    // sound and effect.
    if (selectedVariation == lastVariation) return;
    LoadObject(prefab);
    lastVariation = selectedVariation;
}

// The variation comes from the profile's choice for that character; without a profile the current
// one stays. If that variation is already loaded, model and icons are left as they are.
void UIAvatarLoader::SetCharacter(PlayerProfile::Character character) {
    selectedCharacter = character;
    if (const Ref<PlayerProfile> profile = GameManager::UserProfile()) {
        profile->SetSelectedCharacter(character);
        selectedVariation = profile->GetCharacterVariation(character);
    }
    PickPrefab();
    if (selectedVariation == lastVariation) return;
    LoadObject(prefab);
    lastVariation = selectedVariation;
    HideIcons();
    // The wait outlasts the icons' shrink, 0.25 seconds by default, so they are gone before they
    // come back with new pictures.
    if (!avatarIcons.IsEmpty()) CallAfter(0.6f, &UIAvatarLoader::UpdateAvatarIcons);
}

void UIAvatarLoader::SetPrefab(Ref<Object> prefabToLoad) {
    prefab = prefabToLoad;
    // Setting the same prefab again causes no reload, sound or effect.
    if (prefab != lastPrefab) LoadObject(prefab);
}

void UIAvatarLoader::OnAvatarSelectionUpdated(PlayerProfile::Character character, CharacterVariation variation) {
    // Changes to the other character are ignored. The false keeps a choice that came from the
    // profile from being written back to it.
    if (character == selectedCharacter && variation != selectedVariation) OnVariationSelected(variation, false);
}

// The pointer leads into variations and holds until that vector changes; null means the variation
// is not listed.
const UIAvatarLoader::CharVariation* UIAvatarLoader::FindVariation(CharacterVariation variation) const {
    for (const CharVariation& entry : variations) {
        if (entry.variation == variation) return &entry;
    }
    return nullptr;
}

std::shared_ptr<Texture> UIAvatarLoader::FindVariationThumbnail(CharacterVariation variation) const {
    const CharVariation* entry = FindVariation(variation);
    return entry ? entry->texture : nullptr;
}

// A variation without an entry in variations is passed over and uses up no icon. With 4 unlocked
// and 3 locked places and 6 available variations, the last two take the first two locked places,
// and one is left for a locked variation.
void UIAvatarLoader::UpdateAvatarIcons() {
    if (avatarIcons.IsEmpty()) return;
    int next = 0;
    for (const CharacterVariation variation : avail) {
        if (next >= avatarIcons.size) return;
        const CharVariation* entry = FindVariation(variation);
        if (!entry || !avatarIcons[next]) continue;
        avatarIcons[next++]->Init(this, variation, entry->name, entry->texture, false);
    }
    while (next < avatarIcons.size && !(avatarIcons[next] && avatarIcons[next]->canShowLocked)) ++next;
    // Unlocked places left over are skipped: with 4 of them and 3 available variations, next moves
    // from 3 to 4 before the first locked one is placed.
    for (const CharacterVariation variation : locked) {
        if (next >= avatarIcons.size) return;
        const CharVariation* entry = FindVariation(variation);
        if (!entry || !avatarIcons[next]) continue;
        avatarIcons[next++]->Init(this, variation, entry->name, entry->texture, true);
    }
}

}  // namespace qh
