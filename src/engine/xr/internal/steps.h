#pragma once

#include "engine/xr/devices.h"

namespace qh {

/// The parts of the frame's device step. `delta` is in real seconds.
void StepControllers(const DeviceState& state, float delta);
void StepHaptics(Devices& devices, float delta);

}  // namespace qh
