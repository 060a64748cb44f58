/*
 * Declares the icon that a UIAvatarLoader creates, fills through Init and hides, with its timing
 * and sound open to authoring and its parts and current choice kept private.
 */
#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/component.h"
#include "game/core/types/characters.h"

namespace qh {

class Material;
class Renderer;
class ShootableHighlight;
class TextMesh;
class Texture;
class UIAvatarLoader;

/// One variation to choose: a picture and a name that pop up, face the player, and choose the variation when shot.
class UIAvatarIcon : public Component {
public:
    static void Describe(Type<UIAvatarIcon>& type);

    void Init(Ref<UIAvatarLoader> loader, CharacterVariation variation, std::string_view name,
              std::shared_ptr<Texture> texture, bool locked);
    void Show(std::shared_ptr<Texture> texture);
    void Hide();
    void HideImmediately();
    void AllowShooting(bool canShoot);

    bool IsVisible() const { return isVisible; }
    bool IsLocked() const { return isLocked; }
    CharacterVariation Variation() const { return characterVariation; }
    const std::string& CharacterName() const { return characterName; }

    // The loader sets this on icons in its locked places, and UpdateAvatarIcons looks for it to
    // find where the locked variations start.
    bool canShowLocked = false;
    SoundRef showSound;
    float tweenTime = 0.25f;  ///< seconds
    // Hide shrinks the parent to this size before switching it off; Show grows it back to full
    // scale.
    Vec3 collapsedScale{0.001f, 0.001f, 0.001f};

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnShot();

    Ref<Object> parent;
    Ref<TextMesh> textName;
    Ref<Renderer> avatarImage;
    Ref<Object> lockedImage;
    Ref<Object> trigger;
    bool isVisible = false;
    Ref<ShootableHighlight> shootableHighlight;
    // Stays null when OnCreate finds a part missing, and Show then leaves out the picture.
    std::shared_ptr<Material> avatarMaterial;
    Ref<UIAvatarLoader> avatarLoader;
    CharacterVariation characterVariation = CharacterVariation::Outlaw_01;
    std::string characterName;
    bool isLocked = false;
};

}  // namespace qh
