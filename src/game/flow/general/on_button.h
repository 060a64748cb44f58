#pragma once

#include "game/flow/action_button.h"
#include "game/flow/action_node.h"

namespace qh::ActionFlowData {

/// Looks for a press each time that it runs, and completes either way: it belongs inside a loop, which a press can
/// leave by the loop's exits.
class PollingNode : public ActionNode {
public:
    static void Describe(Type<PollingNode>& type);

    void EnumerateExecutableConnections(NodeList& nodes) override;

    Bindable<Ref<ActionFlow>> actions;
    bool breakLoopWhenPressed = false;

protected:
    void OnGraphStarted() override { wasPressed = false; }

    bool wasPressed = false;
};

class OnButton : public PollingNode {
public:
    static void Describe(Type<OnButton>& type);

    /// Whether the button is held now.
    static bool IsPressed(ActionButton button);
    /// Whether it went down in this frame.
    static bool WasPressed(ActionButton button);

    ActionButton button = ActionButton::A;

protected:
    virtual bool Fires() const { return WasPressed(button); }

private:
    Status OnExecute() override;
};

/// Fires when a button is let go, and all the while that a trigger or grip rests.
class OnButtonUp : public OnButton {
    bool Fires() const override;
};

}  // namespace qh::ActionFlowData
