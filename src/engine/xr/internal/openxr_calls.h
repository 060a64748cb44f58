#pragma once

#include <fmt/format.h>
#include <openxr/openxr.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/xr/tracked_pose.h"

namespace qh::openxr {

/// The runtime cannot do what it was asked.
struct CallFailed : std::runtime_error {
    using runtime_error::runtime_error;
};

/// Throws `CallFailed` on a failure; `doing` completes "could not".
void Check(XrResult result, std::string_view doing);

/// Runs the standard's two calls, for the count and for the items. `call` takes capacity, count and items.
template <class T, class Call>
std::vector<T> Enumerate(std::string_view doing, Call call, T blank = {}) {
    uint32_t count = 0;
    Check(call(0, &count, nullptr), doing);
    std::vector<T> items(count, blank);
    if (count > 0) Check(call(count, &count, items.data()), doing);
    return items;
}

template <auto Destroy>
struct Destroyer {
    void operator()(auto handle) const { Destroy(handle); }
};

/// Destroying a handle destroys its children too, so only instance, session and swapchains need an owner.
template <class Handle, auto Destroy>
using Owned = std::unique_ptr<std::remove_pointer_t<Handle>, Destroyer<Destroy>>;

inline constexpr XrPosef kIdentityPose{{0.0f, 0.0f, 0.0f, 1.0f}, {}};

/// OpenXR is right-handed and looks along -z; the game is left-handed and looks along +z.
TrackedPose ToGameAxes(const XrPosef& pose);

/// Writes the parts of `pose` that the runtime knows, and says whether the position is really being tracked;
/// `orientationTracked`, when given, learns the same of the orientation.
bool Locate(XrSpace space, XrSpace base, XrTime time, TrackedPose& pose, bool* orientationTracked = nullptr);

}  // namespace qh::openxr
