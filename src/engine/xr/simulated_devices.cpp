/*
 * Holds the one shared set of simulated devices and the pose it starts in, with headset and hands
 * connected and tracked.
 */
#include "engine/xr/simulated_devices.h"

namespace qh {

SimulatedDevices& SimulatedDevices::Get() {
    static SimulatedDevices devices;
    return devices;
}

Vec3 SimulatedDevices::RestingPlace(Controller hand) {
    return {hand == Controller::Left ? -0.17f : 0.17f, -0.19f, 0.38f};
}

SimulatedDevices::SimulatedDevices() {
    state.connected = state.tracked = state.userPresent = state.focused = true;
    state.head.position = {0.0f, kEyeHeight, 0.0f};
    for (Controller hand : {Controller::Left, Controller::Right}) {
        state[hand].connected = state[hand].tracked = state[hand].orientationTracked = true;
        // Needs the head position set above: with the head unturned at 1.78, the left hand starts
        // at (-0.17, 1.59, 0.38).
        state[hand].pose.position = state.head * RestingPlace(hand);
        state[hand].touches = {Touch::Trigger, Touch::Stick, Touch::NearTrigger, Touch::NearThumbButtons};
    }
}

}  // namespace qh
