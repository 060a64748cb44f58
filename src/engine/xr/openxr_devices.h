#pragma once

#include <functional>
#include <memory>
#include <span>

#include "engine/xr/bindings.h"
#include "engine/xr/devices.h"
#include "engine/xr/eye_image.h"

namespace qh {

/// A real headset and its controllers, through the OpenXR loader.
class OpenXrDevices : public Devices {
public:
    /// Starts a session on the GLX context that is current, which must outlive it.
    /// Throws `std::runtime_error` with the reason when there is no runtime or no headset.
    static std::unique_ptr<OpenXrDevices> Open(std::span<const ProfileBindings> bindings);

    /// Follows the session's state, waits for the headset's next frame, and takes the reading that `Read` gives.
    /// False, at once, while the session is not running.
    virtual bool WaitForFrame() = 0;
    /// Calls `draw` for each eye if the headset wants a picture, and ends the frame.
    virtual void DrawEyes(const std::function<void(const EyeImage&)>& draw) = 0;
};

}  // namespace qh
