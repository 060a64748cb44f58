#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/component.h"
#include "game/app/profile/player_profile.h"
#include "game/core/lists/fast_list.h"
#include "game/core/types/characters.h"

namespace qh {

class ScenePool;
class Texture;
class UIAvatarIcon;

/// Shows the model of one character variation at its place, with a sound and an effect at each change. It can follow
/// the profile's choice, and offer a row of icons to shoot for another variation.
class UIAvatarLoader : public Component {
public:
    struct CharPrefab {
        static void Describe(Type<CharPrefab>& type);

        CharacterBase character = CharacterBase::Outlaw_01;
        Ref<Object> prefab;
    };
    struct CharVariation {
        static void Describe(Type<CharVariation>& type);

        CharacterVariation variation = CharacterVariation::Outlaw_01;
        std::string name;
        std::shared_ptr<Texture> texture;
    };

    static void Describe(Type<UIAvatarLoader>& type);

    /// Shows it without saving it.
    void ShowCharacter(CharacterVariation variation) { OnVariationSelected(variation, false); }
    /// Forgets the model and the variation shown, and hides the icons.
    void Clear();
    void SetCharacter(PlayerProfile::Character character);
    void SetPrefab(Ref<Object> prefabToLoad);
    void OnVariationSelected(CharacterVariation variation, bool saveToProfile);
    const CharVariation* FindVariation(CharacterVariation variation) const;
    std::shared_ptr<Texture> FindVariationThumbnail(CharacterVariation variation) const;
    void UpdateAvatarIcons();

    Ref<Object> CurrentObject() const { return currentObject; }
    const FastList<Ref<UIAvatarIcon>>& AvatarIcons() const { return avatarIcons; }

    Ref<Object> prefab;
    Vec3 meshOffset{};
    Vec3 meshAngles{};  ///< degrees
    bool autoUpdateWhenProfileChanges = false;
    SoundRef respawnSound;
    Ref<Object> respawnFXPrefab;
    bool playFxWhenEmpty = true;
    Ref<ScenePool> scenePool;
    std::vector<CharPrefab> charPrefabs;
    Ref<Object> avatarIconPrefab;
    std::vector<Ref<Object>> unlockedIcons;
    std::vector<Ref<Object>> lockedIcons;
    std::vector<CharVariation> variations;
    PlayerProfile::Character selectedCharacter = PlayerProfile::Character::Outlaw;
    CharacterVariation selectedVariation = CharacterVariation::Outlaw_01;
    FastList<CharacterVariation> avail;
    FastList<CharacterVariation> locked;

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;

    void LoadObject(Ref<Object> prefabToLoad);
    void ReleaseObject();
    void PickPrefab();
    void OnPreSceneLoad() { ReleaseObject(); }
    void OnAvatarSelectionUpdated(PlayerProfile::Character character, CharacterVariation variation);
    void HideIcons();

    Ref<Object> lastPrefab;
    Ref<Object> authoredPrefab;  ///< what a loader without a character's entry shows, also after Clear
    Ref<Object> currentObject;
    CharacterVariation lastVariation = CharacterVariation::Undefined;
    FastList<Ref<UIAvatarIcon>> avatarIcons;
};

}  // namespace qh
