/*
 * Translates the flow's button names into a controller and one of its buttons, and answers whether
 * that button is held, has just gone down or has been let go. One switch holds the mapping and
 * takes the question as a function, so the three answers cannot drift apart in what a name means.
 * The polling nodes ask on each run and note a press in a flag, which later decides whether the
 * flow follows the node's own links or leaves the loop around it.
 */
#include "game/flow/general/on_button.h"

#include "engine/xr/controllers.h"
#include "game/flow/general/loop_nodes.h"

namespace qh::ActionFlowData {
namespace {

/// Lighter than the half pull at which the controller itself calls a trigger held.
constexpr float kAxisThreshold = 0.25f;

bool Poll(ActionButton button, bool (*test)(Controller, Button)) {
    using enum ActionButton;
    switch (button) {
        case A: return test(Controller::Right, Button::One);
        case B: return test(Controller::Right, Button::Two);
        case X: return test(Controller::Left, Button::One);
        case Y: return test(Controller::Left, Button::Two);
        case RightTrigger: return test(Controller::Right, Button::Trigger);
        case RightGrip: return test(Controller::Right, Button::Grip);
        case SystemHome: return test(Controller::Right, Button::Start);
        case LeftTrigger: return test(Controller::Left, Button::Trigger);
        case LeftGrip: return test(Controller::Left, Button::Grip);
        case GameMenu: return test(Controller::Left, Button::Start);
        case RightThumb: return test(Controller::Right, Button::Stick);
        case LeftThumb: return test(Controller::Left, Button::Stick);
        // Calls itself with the same test, and asks about the left trigger only if the right one
        // says no.
        case AnyTrigger: return Poll(RightTrigger, test) || Poll(LeftTrigger, test);
    }
    return false;
}

bool IsHeld(Controller controller, Button button) {
    // Triggers and grips are judged by how far they are pulled, other buttons by the controller's
    // own answer. A trigger at 0.3 is held.
    if (button == Button::Trigger) return Controllers::Trigger(controller) > kAxisThreshold;
    if (button == Button::Grip) return Controllers::Grip(controller) > kAxisThreshold;
    return Controllers::IsHeld(controller, button);
}

bool IsLetGo(Controller controller, Button button) {
    // Well below the threshold for held, so a trigger at 0.1 is neither held nor let go.
    constexpr float kAtRest = 0.01f;
    if (button == Button::Trigger) return Controllers::Trigger(controller) < kAtRest;
    if (button == Button::Grip) return Controllers::Grip(controller) < kAtRest;
    return Controllers::WentUp(controller, button);
}

}  // namespace

void PollingNode::Describe(Type<PollingNode>& type) {
    QH_FIELDS(type.Base<ActionNode>(), actions, breakLoopWhenPressed);
}

void PollingNode::EnumerateExecutableConnections(NodeList& nodes) {
    // The flag stays set until the flow starts again, so after one press each later pass leaves
    // the loop too. A node that should break but finds no loop end fails.
    if (!breakLoopWhenPressed || !wasPressed) return ActionNode::EnumerateExecutableConnections(nodes);
    if (Loop* end = FindChildNode<Loop>()) return end->FollowExits(nodes);
    MarkFailure();
}

void OnButton::Describe(Type<OnButton>& type) {
    QH_FIELDS(type.Base<PollingNode>(), button);
}

Status OnButton::OnExecute() {
    // Names the type through typeid on the object, so a derived node reports its own name.
    if (!actions.Get()) return FailWith("[{}] Missing action flow on {}", NameOfType(typeid(*this)), GetActionName());
    // The one step that a derived node changes; the rest of the run is shared.
    if (Fires()) {
        actions.Get()->RestartActions();
        wasPressed = true;
    }
    return MarkCompleted();
}

bool OnButtonUp::Fires() const {
    return Poll(button, IsLetGo);
}

bool OnButton::IsPressed(ActionButton button) {
    return Poll(button, IsHeld);
}

bool OnButton::WasPressed(ActionButton button) {
    // Uses the controller's own event for triggers too, so a pull to 0.3 is held by IsPressed but
    // is not yet a press here.
    return Poll(button, Controllers::WentDown);
}

}  // namespace qh::ActionFlowData
