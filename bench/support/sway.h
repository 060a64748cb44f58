#pragma once

#include "engine/xr/devices.h"

namespace qh {

/// A player at rest, who then walks a wavering line on the left stick, turns on the right one, nods and looks about,
/// and swings both hands.
class Sway {
public:
    /// Takes the devices' poses as they stand as the rest.
    explicit Sway(DeviceState& devices);

    /// Poses the devices `t` seconds on.
    void At(float t);

private:
    DeviceState& devices;
    TrackedPose head;
    TrackedPose left;
    TrackedPose right;
};

}  // namespace qh
