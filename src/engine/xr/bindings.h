#pragma once

#include <array>
#include <string>
#include <vector>

namespace qh {

class Reader;

/// What a binding file can bind. A file names them in snake case: "grip_pose", "stick_click".
enum class InputAction {
    GripPose,
    AimPose,
    Trigger,
    Grip,
    GripToggle,
    Stick,
    StickClick,
    One,
    Two,
    Start,
    TriggerTouch,
    StickTouch,
    OneTouch,
    TwoTouch,
    Haptic,
};

inline constexpr std::array kInputActionNames = {
    "grip_pose", "aim_pose", "trigger",       "grip",        "grip_toggle", "stick",     "stick_click", "one",
    "two",       "start",    "trigger_touch", "stick_touch", "one_touch",   "two_touch", "haptic",
};

/// Which inputs of one OpenXR interaction profile drive which actions.
struct ProfileBindings {
    struct Binding {
        InputAction action;
        std::string path;  ///< whole, from "/user/hand/"
    };

    static ProfileBindings Read(const Reader& reader);

    std::string profile;
    std::string extension;  ///< that brings the profile; empty for one of the core standard
    std::vector<Binding> bindings;
};

/// Every file in the content's "input" folder. Throws an error that names file and path.
std::vector<ProfileBindings> LoadBindings();

}  // namespace qh
