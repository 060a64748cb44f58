/*
 * Turns a laser held on a target into a timed toggle. OnFrame checks whether the active hand's
 * laser rests on the trigger collider and, while the input is held, fills the gauge; a full gauge
 * calls ToggleButton, which swaps the two action flows, the texts and the state. The gauge itself
 * stores how long the hold has lasted, so without one a hold never toggles the button.
 * waitForUnpress is set by a toggle and keeps the same hold from counting twice.
 */
#include "game/ui/menus/ui_radial_button.h"

#include "engine/physics/collider.h"
#include "engine/render/components/camera.h"
#include "engine/render/text/text_mesh.h"
#include "engine/xr/controllers.h"
#include "game/app/localization.h"
#include "game/core/game_utils.h"
#include "game/flow/action_flow.h"
#include "game/flow/general/on_button.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/hands/haptics_manager.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/ui/menus/ui_radial_gauge.h"

namespace qh {

void UIRadialButton::Describe(Type<UIRadialButton>& type) {
    QH_FIELDS(type, useDefaultTriggers, activateButton, hapticsHighlight, hapticsActivating, setButtonText,
              localizeButtonText, defaultText, pressedText, secondsToPress, defaultButtonColor, pressedButtonColor,
              resetOnEnable, resetOnActivate, activatingSound, activatedSound, deactivatingSound, deactivatedSound,
              activatedAction, deactivatedAction, showTooltipOnHover, setToolTipText, localizeToolTipText,
              defaultTooltip, pressedTooltip, defaultTooltipColor);
}

void UIRadialButton::OnCreate() {
    const Ref<Object> self = &GetObject();
    button_text = GameUtils::FindChild<TextMesh>(self, "button_text");
    gauge_text = GameUtils::FindChild<TextMesh>(self, "gauge_text");
    tooltip_text = GameUtils::FindChild<TextMesh>(self, "tooltip_text");
    radialGauge = GameUtils::FindChild<UIRadialGauge>(self, "radial_gauge");
    trigger = GameUtils::FindChild<Collider>(self, "trigger");
    // Must follow the lookups, since it writes to the children found above; those that were not
    // found are skipped.
    InitControl();
}

void UIRadialButton::OnEnable() {
    if (resetOnEnable) InitControl();
}

void UIRadialButton::InitControl() {
    // Flows that are already set are kept and only an empty reference is looked up by name, so
    // repeated resets do not replace them.
    if (!activatedAction) activatedAction = ActionFlow::Find(&GetObject(), "activated");
    if (!deactivatedAction) deactivatedAction = ActionFlow::Find(&GetObject(), "deactivated");
    if (trigger) trigger->SetTrigger(true);
    SetButtonText(defaultText);
    SetToolTipText(defaultTooltip);
    if (tooltip_text) {
        if (showTooltipOnHover) {
            // The hidden colour is the normal one with alpha 0, so the tooltip fades in OnFrame
            // without a change of hue.
            disabledTooltipColor = defaultTooltipColor;
            disabledTooltipColor.a = 0.0f;
            tooltip_text->SetColor(disabledTooltipColor);
        }
        tooltip_text->GetObject().SetActive(showTooltipOnHover);
    }
    if (radialGauge) {
        radialGauge->SetMinValue(0.0f);
        radialGauge->SetMaxValue(secondsToPress);
        radialGauge->SetCurrentValue(0.0f);
    }
    // The state is cleared without running deactivatedAction; a caller that needs that flow has to
    // go through SetActive or ToggleButton.
    activated = false;
    waitForUnpress = false;
    pressedLastFrame = false;
}

void UIRadialButton::PlayHaptics(std::string_view clip, HandID hand) const {
    // Without this check an undefined hand would be sent to the right controller.
    if (hand == HandID::Undefined) return;
    HapticsManager::PlayHaptics(clip, hand == HandID::Left ? Controller::Left : Controller::Right);
}

void UIRadialButton::OnFrame() {
    const Vec3 scale = GetObject().LocalScale();
    // A button scaled down to nothing takes no input.
    if (scale == kZero) return;
    const HandID pointer = HandController::ActiveLaserPointer();
    if (pointer == HandID::Undefined) return;
    const HandSelect select = pointer == HandID::Left ? HandSelect::Left : HandSelect::Right;

    std::optional<HandController::Pointing> pointing;
    // With no camera to compare against, the button counts as facing; with one, a missing trigger
    // makes it count as turned away.
    const bool facing =
        !CameraTracker::IsValid() || !CameraTracker::main() ||
        (trigger && GameUtils::IsFacing2D(trigger->GetObject(), CameraTracker::main()->GetObject(), 0.6f));
    if (trigger && facing) pointing = HandController::PointingAt(select, trigger);
    const HandID hand = pointing && pointing->hand ? pointing->hand->LeftOrRight() : HandID::Undefined;

    bool pressing = false;
    bool hovered = false;
    if (!pointing) {
        // Moving the laser off also ends the wait for a release, so coming back with the input
        // still held begins a new hold.
        waitForUnpress = false;
        if (lastPointingAt) PlayHaptics(hapticsHighlight, lastPointingHand);
        lastPointingAt = false;
        // Forgotten first, so that stopping the sounds leaves the bump of leaving to play out.
        lastPointingHand = HandID::Undefined;
        StopSounds();
    } else {
        const auto input = useDefaultTriggers ? ActionFlowData::ActionButton::AnyTrigger : activateButton;
        const bool held = ActionFlowData::OnButton::IsPressed(input);
        pressing = held && !waitForUnpress;
        if (!held) waitForUnpress = false;
        if (!lastPointingAt) PlayHaptics(hapticsHighlight, hand);
        lastPointingAt = true;
        lastPointingHand = hand;
        // Only the first frame of a hold starts the sound, chosen by what the hold will do:
        // deactivatingSound when the button is on.
        if (pressing && !pressedLastFrame) {
            playingSoundIdx = (activated ? deactivatingSound : activatingSound).PlayAt(Position());
            PlayHaptics(hapticsActivating, hand);
        }
        if (!pressing) StopSounds();
        hovered = true;
    }

    if (radialGauge) {
        // The ring drains five times as fast as it fills: half a second of holding is gone a tenth
        // of a second after letting go.
        const float step = pressing ? Time::Delta() : -5.0f * Time::Delta();
        const float value = std::clamp(radialGauge->CurrentValue() + step, 0.0f, secondsToPress);
        radialGauge->SetCurrentValue(value);
        if (pressing && value >= secondsToPress) ToggleButton(true);
    }
    if (gauge_text) gauge_text->SetColor(hovered ? pressedButtonColor : defaultButtonColor);
    if (showTooltipOnHover && tooltip_text) {
        const Color target = hovered ? defaultTooltipColor : disabledTooltipColor;
        // Each frame covers a share of what remains, 10% for a frame of 0.01 seconds, so the fade
        // slows as it nears its target.
        tooltip_text->SetColor(Lerp(tooltip_text->GetColor(), target, 10.0f * Time::Delta()));
    }
    pressedLastFrame = pressing;
}

void UIRadialButton::StopSounds() {
    // Dropping the index after the fade lets OnFrame call this on every frame without a press and
    // still fade a sound only once.
    if (playingSoundIdx >= 0) {
        Sounds::FadeOut(playingSoundIdx, 0.1f);
        playingSoundIdx = -1;
    }
    if (lastPointingHand != HandID::Undefined) {
        HapticsManager::StopHaptics(lastPointingHand == HandID::Left ? Controller::Left : Controller::Right);
    }
}

void UIRadialButton::SetActive(bool active) {
    if (activated != active) ToggleButton(false);
}

// Both branches test the old state, which is flipped after them. The flow of the state being left
// is stopped before the other one restarts.
void UIRadialButton::ToggleButton(bool playSound) {
    if (activated) {
        if (activatedAction) activatedAction->StopActions();
        if (deactivatedAction) deactivatedAction->RestartActions();
        if (playSound) activatedSound.PlayAt(Position());
        SetButtonText(defaultText);
        SetToolTipText(defaultTooltip);
    } else {
        if (deactivatedAction) deactivatedAction->StopActions();
        if (activatedAction) activatedAction->RestartActions();
        if (playSound) deactivatedSound.PlayAt(Position());
        SetButtonText(pressedText);
        SetToolTipText(pressedTooltip);
    }
    if (radialGauge) radialGauge->SetCurrentValue(0.0f);
    activated = !activated;
    // With resetOnActivate the button is off again at once, although activatedAction has been
    // restarted. InitControl clears waitForUnpress, so the flag has to be set after it; otherwise
    // an input still held would begin another hold on the next frame.
    if (activated && resetOnActivate) InitControl();
    waitForUnpress = true;
    playingSoundIdx = -1;  // the hold's sound is left to finish
}

std::string UIRadialButton::Localized(std::string_view text) {
    bool found = false;
    std::string translated = Localization::GetLocalizedText(text, found);
    if (found) return translated;
    Log::Info("Localized key text not found: {}", text);
    return std::string(text);
}

void UIRadialButton::SetButtonText(std::string_view text) {
    // With setButtonText off, the mesh keeps the text it already has.
    if (!setButtonText || !button_text) return;
    button_text->SetText(localizeButtonText ? Localized(text) : std::string(text));
}

void UIRadialButton::SetToolTipText(std::string_view text) {
    if (!setToolTipText || !tooltip_text) return;
    tooltip_text->SetText(localizeToolTipText ? Localized(text) : std::string(text));
}

}  // namespace qh
