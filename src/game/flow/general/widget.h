#pragma once

#include "engine/audio/sound.h"
#include "engine/physics/collider.h"
#include "game/core/game_utils.h"
#include "game/flow/general/on_button.h"
#include "game/flow/optional_flow.h"
#include "game/hands/hand_controller.h"

namespace qh::ActionFlowData {

/// A part of a world-space menu that a hand points at. It runs until its flow stops, and keeps its state over restarts.
class Widget : public ActionNode {
public:
    static void Describe(Type<Widget>& type) {
        QH_FIELDS(type.Base<ActionNode>(), selectionButton, highlightSound, selectionSound);
    }

    ActionButton selectionButton = ActionButton::RemoteTrigger;
    SoundRef highlightSound;
    SoundRef selectionSound;

protected:
    static bool IsPointedAt(Ref<Collider> collider) {
        return HandController::PointingAt(HandSelect::Either, collider).has_value();
    }

    /// Whether the selection button has gone down, and not in the last run too. Ask once a run.
    bool TakePress() {
        const bool pressed = OnButton::WasPressed(selectionButton);
        return !std::exchange(wasPressedLastFrame, pressed) && pressed;
    }

    /// Sounds and shows a change of pointing, and gives whether there was one.
    bool TrackHover(bool& hovered, bool pointing, Ref<Object> highlight) const {
        if (std::exchange(hovered, pointing) == pointing) return false;
        if (pointing) highlightSound.Play();
        GameUtils::SetActiveSelf(highlight, pointing);
        return true;
    }

private:
    bool wasPressedLastFrame = false;
};

/// Has the one flow run in place of the other.
inline void SwitchHoverFlows(bool hovering, Ref<ActionFlow> onHover, Ref<ActionFlow> onUnhover) {
    if (hovering) {
        OptionalFlow::Restart(onHover);
        OptionalFlow::Stop(onUnhover);
    } else {
        OptionalFlow::Stop(onHover);
        OptionalFlow::Restart(onUnhover);
    }
}

}  // namespace qh::ActionFlowData
