#pragma once

#include <array>
#include <initializer_list>
#include <optional>
#include <string>

#include "engine/xr/controllers.h"

namespace qh {

/// A set of the members of a small enumeration.
template <class E>
class InputSet {
public:
    InputSet(std::initializer_list<E> members = {}) {
        for (E member : members) Set(member, true);
    }

    bool Has(E member) const { return bits & Bit(member); }
    void Set(E member, bool on) { bits = on ? bits | Bit(member) : bits & ~Bit(member); }
    bool HasAnyBesides(InputSet others) const { return bits & ~others.bits; }

private:
    static unsigned Bit(E member) { return 1u << unsigned(member); }

    unsigned bits = 0;
};

struct ControllerState {
    bool connected = false;
    bool tracked = false;  ///< the position
    bool orientationTracked = false;
    TrackedPose pose;
    float trigger = 0.0f;
    float grip = 0.0f;
    Vec2 stick;
    Vec2 touchpad;
    InputSet<Button> buttons;  ///< without `Trigger` and `Grip`, which follow from their axes
    InputSet<Touch> touches;
    /// Of the frame just gone, the part in which the controller made its move to `pose`. A tracked controller moves
    /// all through the frame: 1. A simulated hand that flicks in a tenth of a second within a long frame gives that
    /// tenth, since two poses a frame apart would understate the flick's speed as many times over.
    float movingShare = 1.0f;
};

/// One reading of all devices. Poses are in room space: the game's axes, from the floor at the play area's middle.
struct DeviceState {
    ControllerState& operator[](Controller controller) { return controllers[size_t(controller)]; }
    const ControllerState& operator[](Controller controller) const { return controllers[size_t(controller)]; }

    bool connected = false;
    bool tracked = false;
    bool userPresent = false;
    bool focused = false;
    bool quitRequested = false;
    bool mixedRealityCapture = false;
    int recenters = 0;  ///< how often the player has recentred through the runtime
    TrackedPose head;
    float eyeSeparation = 0.064f;  ///< metres
    std::optional<Vec2> playArea;  ///< width and depth, metres
    std::array<ControllerState, kControllerCount> controllers;
};

struct Vibration {
    float frequency = 0.0f;  ///< 0 to 1; 0 leaves it to the device
    float amplitude = 0.0f;  ///< 0 to 1
};

/// A back end of `Headset`, `Controllers` and `Haptics`. Game code never sees one.
class Devices {
public:
    virtual ~Devices() = default;

    /// Called once, at the start of each frame.
    virtual const DeviceState& Read() = 0;
    /// Called once a frame for each controller.
    virtual void Vibrate(Controller controller, Vibration vibration) = 0;

    virtual std::string ModelName() const = 0;
    /// Pixels, at a render scale of 1.
    virtual glm::ivec2 EyeSize() const = 0;
};

/// Registers the rig and the frame step. The simulated devices are in use from then on.
void InstallXr();
/// `devices` must stay alive until others take their place.
void UseDevices(Devices& devices);
/// Sets `Headset::ShouldQuit`, whichever devices are in use.
void RequestQuit();
/// Takes room space to tracking space.
TrackedPose TrackingFromRoom();

}  // namespace qh
