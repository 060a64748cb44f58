/*
 * Runs the parts of world-space menus: buttons, a checkbox, a slider, a nested button and a panel
 * that reacts to gaze. The working widgets return MarkRunning from each run, so they go on
 * polling, and they act on the user by starting and stopping other flows. A run compares what is
 * pointed or looked at with the state kept from the run before, so hover flows and sounds go off
 * on a change only. Hover has to be tracked before a selection is taken, because the selection
 * reads the hover state of the same run.
 */
#include "engine/render/text/text_mesh.h"
#include "game/flow/general/registration.h"
#include "game/flow/general/widget.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/weapons/props/shootable_ui.h"

namespace qh::ActionFlowData {
namespace {

/// A widget with one collider and one highlight.
struct SimpleWidget : Widget {
    static void Describe(Type<SimpleWidget>& type) { QH_FIELDS(type.Base<Widget>(), collider, highlight); }

    void OnGraphStarted() override {
        // Looked up once per start of the flow. A null result here is what makes TakeSelection go
        // by pointing and pressing.
        shootTrigger = collider ? collider->GetComponent<ShootableUI>() : nullptr;
        GameUtils::SetActiveSelf(highlight, false);
    }
    bool TrackPointing() { return TrackHover(pointing, IsPointedAt(collider), highlight); }
    /// One that can be shot is selected only by a shot.
    bool TakeSelection() {
        // Asked before the choice below and not inside it, because TakePress has to see each run
        // to remember the last one. A button held down off the widget and then moved onto it
        // therefore does not count as a new press.
        const bool pressed = TakePress();
        const bool selected = shootTrigger ? shootTrigger->WasActivated() : pointing && pressed;
        if (selected) selectionSound.Play();
        return selected;
    }

    Ref<Collider> collider;
    Ref<Object> highlight;
    Ref<ShootableUI> shootTrigger;
    bool pointing = false;
};

struct SimpleButton : SimpleWidget {
    static void Describe(Type<SimpleButton>& type) {
        QH_FIELDS(type.Base<SimpleWidget>(), helperTextMesh, helperText, onHoverActions, onUnhoverActions,
                  onSelectActions);
    }

    Status OnExecute() override {
        // True only in the run where pointing changes, so the hover flows are not restarted on
        // each run.
        if (TrackPointing()) {
            SwitchHoverFlows(pointing, onHoverActions, onUnhoverActions);
            // Another button may have put its own hint there already.
            if (helperTextMesh && (pointing || helperTextMesh->Text() == helperText))
                helperTextMesh->SetText(pointing ? helperText : "");
        }
        // TakeSelection stands first so that it runs, and keeps the press state current, even
        // while nothing points here.
        if (TakeSelection() && pointing) OptionalFlow::Restart(onSelectActions);
        return MarkRunning();
    }

    Ref<TextMesh> helperTextMesh;
    std::string helperText;
    Ref<ActionFlow> onHoverActions;
    Ref<ActionFlow> onUnhoverActions;
    Ref<ActionFlow> onSelectActions;
};

struct SimpleCheckbox : SimpleWidget {
    static void Describe(Type<SimpleCheckbox>& type) {
        QH_FIELDS(type.Base<SimpleWidget>(), checkmark, onSelectActions, backingVariable);
    }

    Status OnExecute() override {
        // Read again on each run, so the mark also follows changes made elsewhere. A toggle made
        // further down shows in the next run.
        GameUtils::SetActiveSelf(checkmark, backingVariable.Get());
        // The result is not needed, as there are no hover flows, but the call updates `pointing`
        // for TakeSelection.
        TrackPointing();
        if (TakeSelection()) {
            // Stored before the flow is restarted, so that the flow starts out with the new value.
            backingVariable.Set(!backingVariable.Get());
            OptionalFlow::Restart(onSelectActions);
        }
        return MarkRunning();
    }

    Ref<Object> checkmark;
    Ref<ActionFlow> onSelectActions;
    Bindable<bool> backingVariable;
};

/// A handle on a track. Its flow runs at most once a second, and once more after the last of a burst of changes.
struct SimpleSlider : SimpleWidget {
    static void Describe(Type<SimpleSlider>& type) {
        QH_FIELDS(type.Base<SimpleWidget>(), backingCollider, slider, sliderStart, sliderEnd, valueTextMesh,
                  onValueChangedActions, backingVariable);
    }

    Status OnExecute() override {
        const bool hasTrack = sliderStart && sliderEnd;
        ShowValue(hasTrack);
        // Sends a change that an earlier run had to hold back, even if nothing points at the
        // slider now.
        FireIfDue();
        TrackPointing();
        const auto hit = HandController::PointingAt(HandSelect::Either, backingCollider);
        // Asks OnButton directly and not through TakePress, so the value can change in successive
        // runs for as long as WasPressed gives true.
        if (hit && hasTrack && OnButton::WasPressed(selectionButton)) {
            Vec3 onTrack;
            // Only the returned fraction is kept; ShowValue works out the handle's place from it.
            // On a track from x = 0 to x = 2, a hit at x = 0.5 stores 0.25, and the next run puts
            // the handle back at 0.5.
            backingVariable.Set(GameUtils::GetClosestPointOnLineSegment(hit->position, sliderStart->Position(),
                                                                        sliderEnd->Position(), onTrack));
            eventIsQueued = true;
            FireIfDue();
        }
        return MarkRunning();
    }
    void ShowValue(bool hasTrack) {
        const float value = backingVariable.Get();
        // The lerp is unclamped, so a value of 1.5 set from elsewhere puts the handle half a track
        // length past the end. The text needs no track and is written either way.
        if (slider && hasTrack)
            slider->SetPosition(LerpUnclamped(sliderStart->Position(), sliderEnd->Position(), value));
        if (valueTextMesh) valueTextMesh->SetText(fmt::format("{:.2f}", value));
    }
    // One flag stands for any number of changes. If the flow last ran at 10.0, changes at 10.4 and
    // 10.8 only keep the flag set, and the first run after 11.0 starts the flow once.
    void FireIfDue() {
        if (!eventIsQueued || Time::Real() - eventLastTriggeredTime <= 1.0f) return;
        eventIsQueued = false;
        eventLastTriggeredTime = Time::Real();
        OptionalFlow::Start(onValueChangedActions);
    }

    Ref<Collider> backingCollider;
    Ref<Object> slider;
    Ref<Object> sliderStart;
    Ref<Object> sliderEnd;
    Ref<TextMesh> valueTextMesh;
    Ref<ActionFlow> onValueChangedActions;
    Bindable<float> backingVariable;  ///< from 0 to 1 along the track
    bool eventIsQueued = false;
    float eventLastTriggeredTime = 0.0f;
};

/// A button inside a container that grows while it is pointed at.
struct SimpleNestedButton : Widget {
    static void Describe(Type<SimpleNestedButton>& type) {
        QH_FIELDS(type.Base<Widget>(), maxTraceDistance, shrunkenContainerCollider, expandedContainerCollider,
                  buttonCollider, buttonHighlight, buttonOnSelectActions, containerOnHoverActions,
                  containerOnUnhoverActions);
    }

    void OnGraphStarted() override {
        expanded = false;
        GameUtils::SetActiveSelf(buttonHighlight, false);
    }
    Status OnExecute() override {
        // Once grown, the container is tested by its larger collider, so a hand near the edge of
        // the grown shape does not make it shrink again.
        const Ref<Collider> container = expanded ? expandedContainerCollider : shrunkenContainerCollider;
        // Without a valid camera or a container there is no distance to measure, and the limit
        // does not apply.
        const bool isTooFar = maxTraceDistance > 0.0f && CameraTracker::IsValid() && container &&
                              Distance(CameraTracker::position(), container->Position()) > maxTraceDistance;
        // Being too far counts as not pointing. This comes before the early return so that
        // stepping away shrinks the container and switches its flows.
        if (TrackHover(pointingAtContainer, !isTooFar && IsPointedAt(container), nullptr)) {
            expanded = pointingAtContainer;
            SwitchHoverFlows(expanded, containerOnHoverActions, containerOnUnhoverActions);
        }
        if (isTooFar) return MarkRunning();

        TrackHover(pointingAtButton, IsPointedAt(buttonCollider), buttonHighlight);
        // TakePress comes first for the same reason as in TakeSelection: it must also see presses
        // made off the button.
        if (TakePress() && pointingAtButton) {
            selectionSound.Play();
            OptionalFlow::Restart(buttonOnSelectActions);
        }
        return MarkRunning();
    }

    float maxTraceDistance = 0.0f;  ///< metres from the head; 0 for any distance
    Ref<Collider> shrunkenContainerCollider;
    Ref<Collider> expandedContainerCollider;
    Ref<Collider> buttonCollider;
    Ref<Object> buttonHighlight;
    Ref<ActionFlow> buttonOnSelectActions;
    Ref<ActionFlow> containerOnHoverActions;
    Ref<ActionFlow> containerOnUnhoverActions;
    bool expanded = false;
    bool pointingAtContainer = false;
    bool pointingAtButton = false;
};

struct SimpleGazePanel : ActionNode {
    static void Describe(Type<SimpleGazePanel>& type) {
        QH_FIELDS(type.Base<ActionNode>(), gazeActivateSound, collider, highlight, onHoverActions, onUnhoverActions);
    }

    void OnGraphStarted() override { GameUtils::SetActiveSelf(highlight, false); }
    Status OnExecute() override {
        const bool gazing = CameraTracker::LookingAt(collider);
        // Stores the new state and compares it with the old in one step; everything below runs
        // only when the gaze arrives or leaves.
        if (std::exchange(wasGazingLastFrame, gazing) == gazing) return MarkRunning();
        SwitchHoverFlows(gazing, onHoverActions, onUnhoverActions);
        if (gazing) gazeActivateSound.Play();
        GameUtils::SetActiveSelf(highlight, gazing);
        return MarkRunning();
    }

    SoundRef gazeActivateSound;
    Ref<Collider> collider;
    Ref<Object> highlight;
    Ref<ActionFlow> onHoverActions;
    Ref<ActionFlow> onUnhoverActions;
    bool wasGazingLastFrame = false;
};

/// These two were never more than names.
struct SimpleLetterSelector : ActionNode {
    Status OnExecute() override { return MarkFailure(); }
};
struct NestedButton : ActionNode {};

}  // namespace

void RegisterWidgetNodes() {
    RegisterNodes<SimpleButton, SimpleCheckbox, SimpleSlider, SimpleNestedButton, SimpleGazePanel, SimpleLetterSelector,
                  NestedButton>();
}

}  // namespace qh::ActionFlowData
