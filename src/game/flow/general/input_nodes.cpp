/*
 * Turns keys, sticks, buttons, gaze and pointing into flow control. One group starts another flow
 * when its condition holds: its nodes look once per run and complete either way, so they need a
 * loop to be asked again, except for OnGazeAt, which keeps running until the look comes. The other
 * group holds its own flow until the input arrives and then lets it go on. The attention nodes
 * remember the last answer, so that other flows are started and stopped on a change and not on
 * every run.
 */
#include "engine/base/text/format.h"
#include "engine/physics/collider.h"
#include "engine/window/keys.h"
#include "engine/xr/controllers.h"
#include "game/flow/general/on_button.h"
#include "game/flow/general/registration.h"
#include "game/flow/optional_flow.h"
#include "game/hands/hand_controller.h"
#include "game/presentation/camera/camera_tracker.h"

namespace qh {

// Both bounds are included, so a key numbered above MouseMiddle needs kLast moved. The
// specialization stands in qh itself because C++ wants it in a namespace that encloses the primary
// template.
template <>
struct EnumRange<KeyCode> {
    static constexpr int kFirst = 0;
    static constexpr int kLast = static_cast<int>(KeyCode::MouseMiddle);
};

}  // namespace qh

namespace qh::ActionFlowData {
namespace {

struct OnKeyDown : PollingNode {
    static void Describe(Type<OnKeyDown>& type) { QH_FIELDS(type.Base<PollingNode>(), keyCode); }

    Status OnExecute() override {
        if (!actions.Get()) return MarkFailure();
        if (Keys::WentDown(keyCode)) {
            actions.Get()->StartActions();
            // Read by PollingNode when it chooses the next nodes: this is what lets a key press
            // break the loop.
            wasPressed = true;
        }
        return MarkCompleted();
    }

    KeyCode keyCode = KeyCode::A;
};

// Keeps no memory of the last run, so inside a loop the flow is restarted on each pass for as long
// as the stick stays in the chosen position.
struct OnStickAxis : ActionNode {
    enum class StickDir { Left, Right, Up, Down, Centered };

    static void Describe(Type<OnStickAxis>& type) { QH_FIELDS(type.Base<ActionNode>(), hand, direction, actions); }

    Status OnExecute() override {
        if (!actions.Get()) return MarkFailure();
        if (Holds(Controllers::Stick(hand == HandID::Left ? Controller::Left : Controller::Right)))
            actions.Get()->RestartActions();
        return MarkCompleted();
    }
    // Each direction looks at one axis alone, so a stick at (0.5, 0.5) counts as both Right and
    // Up.
    bool Holds(Vec2 stick) const {
        constexpr float kThreshold = 0.2f;
        switch (direction) {
            case StickDir::Left: return stick.x < -kThreshold;
            case StickDir::Right: return stick.x > kThreshold;
            case StickDir::Up: return stick.y > kThreshold;
            case StickDir::Down: return stick.y < -kThreshold;
            // Compares the squared length, so the limit is a radius of about 0.087. A stick at
            // (0.1, 0) squares to 0.01 and is neither centred nor past the 0.2 that a direction
            // needs.
            case StickDir::Centered: return SqrLength(stick) <= 0.0075f;
        }
        return false;
    }

    HandID hand = HandID::Left;
    StickDir direction = StickDir::Left;
    Bindable<Ref<ActionFlow>> actions;
};

/// Notices when the player begins and ceases to attend to a collider.
struct AttentionNode : ActionNode {
    static void Describe(Type<AttentionNode>& type) { QH_FIELDS(type.Base<ActionNode>(), collider); }

    // Takes the present answer and acts only when it differs from the last one. For the answers
    // yes, yes, no it restarts `on`, does nothing, then stops `on` and restarts `off`. Since the
    // memory begins as false, a player who is not attending at first sets nothing off. Only `on`
    // and the collider are required.
    Status Track(bool attends, Ref<ActionFlow> on, Ref<ActionFlow> off) {
        if (!on || !collider.Get()) return MarkFailure();
        if (std::exchange(attended, attends) != attends) {
            // The flow of the state that is left stops before the other starts, so the two do not
            // overlap.
            OptionalFlow::Stop(attends ? off : on);
            OptionalFlow::Restart(attends ? on : off);
        }
        return MarkCompleted();
    }
    // Forgets the last answer, so a player who is already looking when the flow starts counts as a
    // new look.
    void OnGraphStarted() override { attended = false; }

    Bindable<Ref<Collider>> collider;
    bool attended = false;
};

struct OnGaze : AttentionNode {
    static void Describe(Type<OnGaze>& type) { QH_FIELDS(type.Base<AttentionNode>(), gazeOn, gazeOff); }

    Status OnExecute() override { return Track(CameraTracker::LookingAt(collider.Get()), gazeOn.Get(), gazeOff.Get()); }

    Bindable<Ref<ActionFlow>> gazeOn;
    Bindable<Ref<ActionFlow>> gazeOff;
};

struct OnPoint : AttentionNode {
    static void Describe(Type<OnPoint>& type) { QH_FIELDS(type.Base<AttentionNode>(), hand, pointOn, pointOff); }

    Status OnExecute() override {
        return Track(HandController::PointingAt(hand, collider.Get()).has_value(), pointOn.Get(), pointOff.Get());
    }

    HandSelect hand = HandSelect::Either;
    Bindable<Ref<ActionFlow>> pointOn;
    Bindable<Ref<ActionFlow>> pointOff;
};

/// Waits for a look, and fires only for the first since the flow started.
struct OnGazeAt : AttentionNode {
    static void Describe(Type<OnGazeAt>& type) { QH_FIELDS(type.Base<AttentionNode>(), gazeOn); }

    Status OnExecute() override {
        if (!gazeOn.Get() || !collider.Get()) return MarkFailure();
        Log::Info("{}", ToText(CameraTracker::IsValid()));
        // Passes only true to Track, so `attended` stays set until the flow starts again, and a
        // later look completes the node without firing.
        return CameraTracker::LookingAt(collider.Get()) ? Track(true, gazeOn.Get(), nullptr) : MarkRunning();
    }

    Bindable<Ref<ActionFlow>> gazeOn;
};

/// None of the waits heeds the input of the frame in which it begins.
struct WaitForButton : ActionNode {
    static void Describe(Type<WaitForButton>& type) { QH_FIELDS(type.Base<ActionNode>(), button, actions); }

    Status OnExecute() override {
        // On the first run IsRunning is false, so the node just marks itself running and does not
        // ask IsOver at all.
        if (!IsRunning() || !IsOver()) return MarkRunning();
        OptionalFlow::Start(actions.Get());
        return MarkCompleted();
    }
    // Three kinds of test. AnyTrigger waits for a release on the active controller, the two menu
    // buttons count only in the frame in which they go down, and the rest count while held. A
    // button kept down since before the node began therefore ends the wait on the second run.
    virtual bool IsOver() const {
        if (button == ActionButton::AnyTrigger) return Controllers::WentUp(Controllers::Active(), Button::Trigger);
        const bool isMenu = button == ActionButton::SystemHome || button == ActionButton::GameMenu;
        return isMenu ? OnButton::WasPressed(button) : OnButton::IsPressed(button);
    }

    ActionButton button = ActionButton::A;
    Bindable<Ref<ActionFlow>> actions;
};

struct WaitForButtonUp : WaitForButton {
    // A plain negation and not a release event: for a button such as A, one that was never down
    // ends the wait on the second run.
    bool IsOver() const override { return !WaitForButton::IsOver(); }
};

struct WaitForAnyKey : ActionNode {
    static void Describe(Type<WaitForAnyKey>& type) { QH_FIELDS(type.Base<ActionNode>(), anyKeys, controllerButtons); }

    Status OnExecute() override {
        const bool onController =
            Controllers::AnyWentDown(Controller::Left) || Controllers::AnyWentDown(Controller::Right);
        // `anyKeys` takes in the controllers too, so `controllerButtons` matters only when it is
        // off. With both off the wait does not end.
        const bool pressed = (anyKeys && Keys::AnyWentDown()) || ((anyKeys || controllerButtons) && onController);
        if (!IsRunning() || !pressed) return MarkRunning();
        Keys::Reset();
        return MarkCompleted();
    }

    bool anyKeys = true;
    bool controllerButtons = true;
};

struct WaitForLookAt : ActionNode {
    static void Describe(Type<WaitForLookAt>& type) { QH_FIELDS(type.Base<ActionNode>(), collider); }

    Status OnExecute() override {
        // Checked on every run, so a collider that is lost during the wait fails the node.
        if (!collider.Get()) return MarkFailure();
        return IsRunning() && CameraTracker::LookingAt(collider.Get()) ? MarkCompleted() : MarkRunning();
    }

    Bindable<Ref<Collider>> collider;
};

}  // namespace

void RegisterInputNodes() {
    // AttentionNode and PollingNode are left out, as they serve only as bases.
    RegisterNodes<OnButton, OnButtonUp, OnKeyDown, OnStickAxis, OnGaze, OnGazeAt, OnPoint>();
    RegisterNodes<WaitForButton, WaitForButtonUp, WaitForAnyKey, WaitForLookAt>();
}

}  // namespace qh::ActionFlowData
