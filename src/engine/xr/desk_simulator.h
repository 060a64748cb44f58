#pragma once

#include <span>

#include "engine/window/keys.h"
#include "engine/xr/simulated_arm.h"

namespace qh {

/// Turns the keyboard and the mouse into what a headset and two controllers would report.
class DeskSimulator {
public:
    /// A line of the controls overlay.
    struct Control {
        std::string_view keys;
        std::string_view action;
    };
    static std::span<const Control> Controls();
    /// While one exists, the player is at a desk: what the game asks of the hands, it tells in keys.
    static bool InUse() { return simulators > 0; }

    DeskSimulator() { ++simulators; }
    ~DeskSimulator() { --simulators; }
    DeskSimulator(const DeskSimulator&) = delete;
    DeskSimulator& operator=(const DeskSimulator&) = delete;

    /// Writes the head and both hands, and hides the keys that it uses from `input`.
    /// `range` is the distance to what is under the crosshair, in metres; `delta` is in real seconds.
    void Step(DeskInput& input, float range, float delta, DeviceState& state);

    /// While it is off, the keys and the mouse belong to the game and the desktop.
    bool HasMouse() const { return hasMouse; }
    bool ShowsControls() const { return showsControls; }

private:
    void Look(const DeskInput& input, float delta, DeviceState& state);
    void MoveArms(const DeskInput& input, float range, float delta, DeviceState& state);
    /// Tilts the left stick as far as the keys have been held long.
    void Walk(const DeskInput& input, float delta, DeviceState& state);
    /// Opens the hands that the game has emptied since the last frame.
    void OpenEmptiedHands();

    static inline int simulators = 0;

    bool hasMouse = true;
    bool showsControls = true;
    bool twoHanded = false;
    Vec2 gaze;       // pitch and yaw, degrees
    Vec2 shoulders;  // the same, trailing behind
    float walkingSecs = 0.0f;
    SimulatedArm left{Controller::Left};
    SimulatedArm right{Controller::Right};
    int leftOpenings = Controllers::HandOpenings(Controller::Left);
    int rightOpenings = Controllers::HandOpenings(Controller::Right);
};

}  // namespace qh
