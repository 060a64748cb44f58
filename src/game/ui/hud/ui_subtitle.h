#pragma once

#include "engine/scene/component.h"

namespace qh {

class ActionFlow;
class TextMesh;

/// A spoken line, quoted, before the player's eyes while its clip plays, for a player who has subtitles on.
class UISubtitle : public Component {
public:
    static void Describe(Type<UISubtitle>& type);

    /// `autoHideTime` 0 keeps the line until it is hidden.
    void ShowSubtitle(std::string_view term, float autoHideTime);
    void HideSubtitle();
    /// Writes the quoted translation; false when the term has none.
    bool SetSubtitleText(std::string_view term);

    bool IsActive() const { return subtitleActive; }

    Ref<TextMesh> subtitleText;
    Vec3 cameraOffset{0.0f, -0.3f, 1.5f};  ///< in the camera's frame
    float smoothingRate = 45.0f;           ///< 0 or less: no smoothing
    Ref<ActionFlow> showActions;
    Ref<ActionFlow> hideActions;

private:
    void OnLateFrame() override;

    float autoHideTimer = 0.0f;  ///< game time at which the line hides; 0 never
    bool subtitleActive = false;
};

}  // namespace qh
