#pragma once

#include <span>

#include "engine/xr/bindings.h"
#include "engine/xr/devices.h"
#include "engine/xr/internal/openxr_calls.h"

namespace qh::openxr {

/// The two controllers of a session, as one set of actions.
class Hands {
public:
    Hands(XrInstance instance, XrSession session, std::span<const ProfileBindings> profiles);

    void Read(XrSpace room, XrTime time, DeviceState& state);
    /// For when the runtime takes the controllers away. They stay connected, and keep hold of what they hold.
    static void LetGoOfButtons(DeviceState& state);
    void Vibrate(Controller controller, Vibration vibration);

private:
    struct Hand {
        XrPath path = XR_NULL_PATH;
        XrSpace gripSpace = XR_NULL_HANDLE;
        XrSpace aimSpace = XR_NULL_HANDLE;
        bool toggleWasDown = false;
        bool gripToggled = false;
        bool vibrating = false;
    };

    XrPath Path(const std::string& text) const;
    XrAction Action(InputAction action) const { return actions[size_t(action)]; }
    void CreateActions();
    void Suggest(const ProfileBindings& profile) const;
    XrSpace CreateSpace(InputAction action, const Hand& hand) const;

    template <class State>
    State Get(XrResult (*get)(XrSession, const XrActionStateGetInfo*, State*), XrStructureType type, InputAction action,
              const Hand& hand) const;
    /// Nothing when the controller in use has no such input.
    std::optional<bool> Flag(InputAction action, const Hand& hand) const;
    float Axis(InputAction action, const Hand& hand) const;
    void ReadPose(const Hand& hand, XrSpace room, XrTime time, ControllerState& state) const;
    void ReadButtons(Hand& hand, ControllerState& state) const;
    void ReadTouches(const Hand& hand, ControllerState& state) const;

    XrInstance instance;
    XrSession session;
    XrActionSet actionSet = XR_NULL_HANDLE;
    std::array<XrAction, kInputActionNames.size()> actions{};
    std::array<Hand, 2> hands;
};

}  // namespace qh::openxr
