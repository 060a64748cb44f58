#pragma once

#include "engine/audio/sound.h"
#include "engine/base/math/color.h"
#include "engine/scene/component.h"
#include "game/core/types/game_types.h"
#include "game/flow/action_button.h"

namespace qh {

class ActionFlow;
class Collider;
class TextMesh;
class UIRadialGauge;

/// A button in the world that the player points at with the laser and holds a trigger on until its ring is full;
/// each full hold switches it on or off, and the trigger must then be let go.
class UIRadialButton : public Component {
public:
    static void Describe(Type<UIRadialButton>& type);

    bool IsActive() const { return activated; }
    /// Switches it without a sound when it differs.
    void SetActive(bool active);
    void ToggleButton(bool playSound);
    void InitControl();
    void SetButtonText(std::string_view text);
    void SetToolTipText(std::string_view text);
    void StopSounds();

    bool useDefaultTriggers = true;
    ActionFlowData::ActionButton activateButton = ActionFlowData::ActionButton::AnyTrigger;
    std::string hapticsHighlight = "bump_item";
    std::string hapticsActivating = "select_item";
    bool setButtonText = true;
    bool localizeButtonText = true;
    std::string defaultText = "JOIN";
    std::string pressedText = "READY";
    float secondsToPress = 1.0f;
    Color defaultButtonColor{1.0f, 1.0f, 1.0f, 0.25f};
    Color pressedButtonColor = kWhite;
    bool resetOnEnable = false;
    bool resetOnActivate = false;
    SoundRef activatingSound, activatedSound, deactivatingSound, deactivatedSound;
    Ref<ActionFlow> activatedAction;
    Ref<ActionFlow> deactivatedAction;
    bool showTooltipOnHover = true;
    bool setToolTipText = true;
    bool localizeToolTipText = true;
    std::string defaultTooltip = "Press to Activate";
    std::string pressedTooltip = "Press to Deactivate";
    Color defaultTooltipColor{0.0f, 1.0f, 0.0f, 0.25f};

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

    /// The text to show for a term, or the term itself with a log line when it has none.
    static std::string Localized(std::string_view text);
    void PlayHaptics(std::string_view clip, HandID hand) const;

    Color disabledTooltipColor{0.0f, 1.0f, 0.0f, 0.0f};
    Ref<TextMesh> button_text, gauge_text, tooltip_text;
    Ref<UIRadialGauge> radialGauge;
    Ref<Collider> trigger;
    bool activated = false;
    bool waitForUnpress = false;
    bool pressedLastFrame = false;
    int playingSoundIdx = -1;
    bool lastPointingAt = false;
    HandID lastPointingHand = HandID::Undefined;
};

}  // namespace qh
