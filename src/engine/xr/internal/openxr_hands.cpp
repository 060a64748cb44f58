/*
 * Reads both controllers through OpenXR actions into `DeviceState`, and sends vibrations back. The
 * constructor creates the actions, suggests bindings, makes the pose spaces and attaches the set.
 * From then on `Read` syncs once and fills in each hand's pose, then buttons, then touches, which
 * build on the buttons and axes just read. What lasts between frames is kept in `Hand`: the grip
 * toggle and whether a vibration is running. `Check` turns failures into exceptions, and of these
 * only refused bindings are caught here.
 */
#include "engine/xr/internal/openxr_hands.h"

#include <cstring>

#include "engine/base/text/log.h"

namespace qh::openxr {
namespace {

constexpr XrDuration kPulseNanoseconds = 50'000'000;  // outlasts a frame; the next frame renews or stops it
constexpr float kHighestHertz = 320.0f;

XrActionType TypeOf(InputAction action) {
    switch (action) {
        case InputAction::GripPose:
        case InputAction::AimPose: return XR_ACTION_TYPE_POSE_INPUT;
        case InputAction::Trigger:
        case InputAction::Grip: return XR_ACTION_TYPE_FLOAT_INPUT;
        case InputAction::Stick: return XR_ACTION_TYPE_VECTOR2F_INPUT;
        case InputAction::Haptic: return XR_ACTION_TYPE_VIBRATION_OUTPUT;
        default: return XR_ACTION_TYPE_BOOLEAN_INPUT;
    }
}

}  // namespace

Hands::Hands(XrInstance instance, XrSession session, std::span<const ProfileBindings> profiles)
    : instance(instance), session(session), hands{{{Path("/user/hand/left")}, {Path("/user/hand/right")}}} {
    CreateActions();
    // OpenXR takes no more suggestions once the set is attached, so this has to come before the
    // end of the constructor.
    for (const ProfileBindings& profile : profiles) Suggest(profile);
    for (Hand& hand : hands) {
        hand.gripSpace = CreateSpace(InputAction::GripPose, hand);
        hand.aimSpace = CreateSpace(InputAction::AimPose, hand);
    }
    const XrSessionActionSetsAttachInfo attach{XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO, nullptr, 1, &actionSet};
    Check(xrAttachSessionActionSets(session, &attach), "attach the actions");
}

XrPath Hands::Path(const std::string& text) const {
    XrPath path = XR_NULL_PATH;
    Check(xrStringToPath(instance, text.c_str(), &path), fmt::format("read the path \"{}\"", text));
    return path;
}

void Hands::CreateActions() {
    const XrActionSetCreateInfo setInfo{XR_TYPE_ACTION_SET_CREATE_INFO, nullptr, "hands", "Hands"};
    Check(xrCreateActionSet(instance, &setInfo, &actionSet), "create the action set");

    // One action serves both hands; the path passed with each query picks the side.
    const XrPath sides[] = {hands[0].path, hands[1].path};
    // The index is also the `InputAction`, so `kInputActionNames` has to follow the enumeration's
    // order.
    for (size_t i = 0; i < actions.size(); ++i) {
        XrActionCreateInfo info{.type = XR_TYPE_ACTION_CREATE_INFO,
                                .actionType = TypeOf(InputAction(i)),
                                .countSubactionPaths = 2,
                                .subactionPaths = sides};
        std::strcpy(info.actionName, kInputActionNames[i]);
        std::strcpy(info.localizedActionName, kInputActionNames[i]);
        Check(xrCreateAction(actionSet, &info, &actions[i]), "create an action");
    }
}

/// A profile that the runtime refuses costs only the controllers of that profile.
void Hands::Suggest(const ProfileBindings& profile) const {
    // The runtime is given a profile's bindings in one call, and a path that cannot be read throws
    // as well, so one bad path drops all of the profile's bindings.
    try {
        std::vector<XrActionSuggestedBinding> bindings;
        bindings.reserve(profile.bindings.size());
        for (const auto& [action, path] : profile.bindings) bindings.push_back({Action(action), Path(path)});
        const XrInteractionProfileSuggestedBinding info{XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING, nullptr,
                                                        Path(profile.profile), uint32_t(bindings.size()),
                                                        bindings.data()};
        Check(xrSuggestInteractionProfileBindings(instance, &info), "suggest them");
    } catch (const CallFailed& error) {
        Log::Warning("The bindings for {} are not in use: {}", profile.profile, error.what());
    }
}

XrSpace Hands::CreateSpace(InputAction action, const Hand& hand) const {
    const XrActionSpaceCreateInfo info{XR_TYPE_ACTION_SPACE_CREATE_INFO, nullptr, Action(action), hand.path,
                                       kIdentityPose};
    XrSpace space = XR_NULL_HANDLE;
    Check(xrCreateActionSpace(session, &info, &space), "create a hand's space");
    return space;
}

template <class State>
State Hands::Get(XrResult (*get)(XrSession, const XrActionStateGetInfo*, State*), XrStructureType type,
                 InputAction action, const Hand& hand) const {
    const XrActionStateGetInfo info{XR_TYPE_ACTION_STATE_GET_INFO, nullptr, Action(action), hand.path};
    State state{type};
    Check(get(session, &info, &state), "read a controller");
    return state;
}

std::optional<bool> Hands::Flag(InputAction action, const Hand& hand) const {
    const auto state = Get(xrGetActionStateBoolean, XR_TYPE_ACTION_STATE_BOOLEAN, action, hand);
    // No active input is not the same as a sensor that reports false: `ReadTouches` falls back on
    // a guess only here.
    if (!state.isActive) return {};
    return state.currentState == XR_TRUE;
}

float Hands::Axis(InputAction action, const Hand& hand) const {
    return Get(xrGetActionStateFloat, XR_TYPE_ACTION_STATE_FLOAT, action, hand).currentState;
}

void Hands::Read(XrSpace room, XrTime time, DeviceState& state) {
    const XrActiveActionSet active{actionSet, XR_NULL_PATH};
    const XrActionsSyncInfo sync{XR_TYPE_ACTIONS_SYNC_INFO, nullptr, 1, &active};
    const XrResult synced = xrSyncActions(session, &sync);
    Check(synced, "read the controllers");
    // This is a success code, which `Check` lets through. No input arrives without focus, so
    // `state` is left as it was.
    if (synced == XR_SESSION_NOT_FOCUSED) return;

    for (size_t i = 0; i < hands.size(); ++i) {
        ControllerState& controller = state.controllers[i];
        ReadPose(hands[i], room, time, controller);
        ReadButtons(hands[i], controller);
        ReadTouches(hands[i], controller);
    }
}

void Hands::LetGoOfButtons(DeviceState& state) {
    for (ControllerState& controller : state.controllers) {
        // Fields not named here fall back to their defaults: trigger, stick, buttons and touches
        // are released, and the hand counts as untracked. The grip stays, so a closed hand remains
        // closed.
        controller = {.connected = controller.connected, .pose = controller.pose, .grip = controller.grip};
    }
}

void Hands::ReadPose(const Hand& hand, XrSpace room, XrTime time, ControllerState& state) const {
    state.connected = Get(xrGetActionStatePose, XR_TYPE_ACTION_STATE_POSE, InputAction::GripPose, hand).isActive;
    // Both start from the last pose, because `Locate` writes only the parts that are valid; a hand
    // without a valid location stays where it was.
    TrackedPose grip = state.pose;
    TrackedPose aim = state.pose;
    state.tracked = Locate(hand.gripSpace, room, time, grip);
    Locate(hand.aimSpace, room, time, aim, &state.orientationTracked);
    // The grip space sits in the palm and the aim space points where the controller does, so the
    // hand is placed by one and turned by the other. `tracked` speaks for the grip's position,
    // `orientationTracked` for the aim's rotation.
    state.pose = {grip.position, aim.rotation};
}

void Hands::ReadButtons(Hand& hand, ControllerState& state) const {
    const auto isDown = [&](InputAction action) { return Flag(action, hand).value_or(false); };

    const bool toggleIsDown = isDown(InputAction::GripToggle);
    // Only the change from up to down counts: held for ten frames, the button toggles the grip
    // once.
    if (toggleIsDown && !hand.toggleWasDown) hand.gripToggled = !hand.gripToggled;
    hand.toggleWasDown = toggleIsDown;

    state.trigger = Axis(InputAction::Trigger, hand);
    // While toggled, the grip is fully closed whatever the axis says, until the next press of the
    // toggle.
    state.grip = hand.gripToggled ? 1.0f : Axis(InputAction::Grip, hand);
    const auto stick = Get(xrGetActionStateVector2f, XR_TYPE_ACTION_STATE_VECTOR2F, InputAction::Stick, hand);
    state.stick = {stick.currentState.x, stick.currentState.y};
    state.buttons.Set(Button::Stick, isDown(InputAction::StickClick));
    state.buttons.Set(Button::One, isDown(InputAction::One));
    state.buttons.Set(Button::Two, isDown(InputAction::Two));
    state.buttons.Set(Button::Start, isDown(InputAction::Start));
}

/// Without a sensor, a finger rests on what it is using, and a closed hand is a whole fist.
void Hands::ReadTouches(const Hand& hand, ControllerState& state) const {
    const bool fist = state.grip > 0.5f;
    const bool usesStick = state.stick != Vec2() || state.buttons.Has(Button::Stick);
    // A sensor's answer wins, even a false one. With no sensors and a grip of 0.8, trigger and
    // stick count as touched, but `One` and `Two` only while pressed.
    const bool trigger = Flag(InputAction::TriggerTouch, hand).value_or(fist || state.trigger > 0.0f);
    const bool stick = Flag(InputAction::StickTouch, hand).value_or(fist || usesStick);
    const bool one = Flag(InputAction::OneTouch, hand).value_or(state.buttons.Has(Button::One));
    const bool two = Flag(InputAction::TwoTouch, hand).value_or(state.buttons.Has(Button::Two));
    state.touches.Set(Touch::Trigger, trigger);
    state.touches.Set(Touch::Stick, stick);
    state.touches.Set(Touch::One, one);
    state.touches.Set(Touch::Two, two);
    state.touches.Set(Touch::NearTrigger, trigger);
    // Nearness has no input of its own here, so it follows from touch; one of the three is enough
    // for the thumb.
    state.touches.Set(Touch::NearThumbButtons, stick || one || two);
}

void Hands::Vibrate(Controller controller, Vibration vibration) {
    if (size_t(controller) >= hands.size()) return;
    Hand& hand = hands[size_t(controller)];
    const XrHapticActionInfo info{XR_TYPE_HAPTIC_ACTION_INFO, nullptr, Action(InputAction::Haptic), hand.path};
    if (vibration.amplitude > 0.0f) {
        // A frequency of 0.5 becomes 160 Hz; 0 stays 0, which OpenXR takes as leaving the choice
        // to the runtime.
        const XrHapticVibration pulse{XR_TYPE_HAPTIC_VIBRATION, nullptr, kPulseNanoseconds,
                                      vibration.frequency * kHighestHertz, vibration.amplitude};
        Check(xrApplyHapticFeedback(session, &info, reinterpret_cast<const XrHapticBaseHeader*>(&pulse)), "vibrate");
    } else if (hand.vibrating) {
        Check(xrStopHapticFeedback(session, &info), "stop a vibration");
    }
    // Remembered so that the stop is sent once, in the first silent frame, and not in those after
    // it.
    hand.vibrating = vibration.amplitude > 0.0f;
}

}  // namespace qh::openxr
