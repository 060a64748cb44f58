#pragma once

#include <memory>

#include "engine/base/math/color.h"
#include "engine/scene/component.h"
#include "game/core/types/game_types.h"

namespace qh {

class AvatarBase;
class AvatarPlayer;
class Material;
class Renderer;
class TextMesh;

/// Floats above another player's or bot's head and shows its name, or a mark in its team's colour, while the local
/// player looks straight at it; it turns to face the camera.
class UINameTag : public Component {
public:
    enum class ShowMode { ShowName = 0, ShowTeam = 1 };

    static void Describe(Type<UINameTag>& type);

    /// Shows the avatar's name, hidden at first; the local player's own tag switches itself off.
    void Init(Ref<Object> headTarget, Ref<AvatarBase> avatar);
    /// Colours the text or the mark for the team.
    void SetTeam(Team team);
    Color GetColor(Team team) const;
    bool IsShown() const { return shown; }
    float CurrentAlpha() const { return currentAlpha; }

    static bool DisableNameTags() { return disableNameTags; }
    static void SetDisableNameTags(bool value) { disableNameTags = value; }

    ShowMode showMode = ShowMode::ShowName;
    float lookAtDot = 0.95f;  ///< between the camera's forward and the direction to the tag
    Color defaultColor = kWhite;
    Color goodGuys{0.0f, 0.0f, 1.0f, 1.0f};  ///< team Blue in Shootout and Robbery
    Color badGuys{1.0f, 0.0f, 0.0f, 1.0f};   ///< team Red in Shootout and Robbery
    float visibleAlpha = 0.5f;
    Ref<Object> speakerObject;   ///< the talking icon; may be missing
    float speakerOffset = 0.0f;  ///< metres beside the text

    /// Hides every tag.
    static inline bool disableNameTags = false;

private:
    void OnCreate() override;
    void OnFrame() override;
    void ApplyColor();
    void Show(bool show);

    Ref<TextMesh> textMesh;
    Ref<Renderer> tagRenderer;
    std::shared_ptr<Material> tagMaterial;
    Ref<AvatarPlayer> localAvatar;
    Ref<AvatarBase> avatarPlayer;
    Ref<Object> targetTransform;
    float targetAlpha = 0.0f;
    float currentAlpha = 0.0f;
    Color currentColor = kWhite;
    bool shown = true;
};

}  // namespace qh
