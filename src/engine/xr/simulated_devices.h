#pragma once

#include "engine/xr/devices.h"

namespace qh {

/// Devices that read whatever is written to `state`: by the desk simulator, by a test, or by nobody.
/// They start as a player who stands in the middle of the room with open hands held out in front.
class SimulatedDevices final : public Devices {
public:
    static constexpr float kEyeHeight = 1.78f;  ///< metres

    static SimulatedDevices& Get();
    /// Where a hand is held when it has nothing else to do, from the eyes.
    static Vec3 RestingPlace(Controller hand);

    const DeviceState& Read() override { return state; }
    void Vibrate(Controller controller, Vibration vibration) override { vibrations[size_t(controller)] = vibration; }
    std::string ModelName() const override { return "Simulated standalone headset"; }
    glm::ivec2 EyeSize() const override { return {1440, 1600}; }

    /// What the player feels in this frame.
    Vibration Felt(Controller controller) const { return vibrations[size_t(controller)]; }

    DeviceState state;

private:
    SimulatedDevices();

    std::array<Vibration, kControllerCount> vibrations;
};

}  // namespace qh
