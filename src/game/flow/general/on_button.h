#pragma once

#include "game/flow/action_button.h"
#include "game/flow/action_node.h"

namespace qh::ActionFlowData {

class OnButton : public ActionNode {
public:
    /// Whether the button is held now.
    static bool IsPressed(ActionButton button);
    /// Whether it went down in this frame.
    static bool WasPressed(ActionButton button);
};

}  // namespace qh::ActionFlowData
