/*
 * Carries OpenXR results and poses over to the game: failures become exceptions, and coordinates
 * change handedness. `Locate` combines both for one space.
 */
#include "engine/xr/internal/openxr_calls.h"

#include <openxr/openxr_reflection.h>

namespace qh::openxr {
namespace {

std::string_view ResultName(XrResult result) {
    // The runtime's own function for this needs an instance, and the failure to get one is the commonest.
#define QH_RESULT_NAME(name, value) \
    case name: return #name;
    switch (result) { XR_LIST_ENUM_XrResult(QH_RESULT_NAME) }
#undef QH_RESULT_NAME
    return "an unknown result";
}

}  // namespace

void Check(XrResult result, std::string_view doing) {
    // Only negative codes count as failures, so a caller that cares about a success code such as
    // `XR_SESSION_NOT_FOCUSED` must look at the result itself.
    if (XR_FAILED(result)) throw CallFailed(fmt::format("could not {}: {}", doing, ResultName(result)));
}

TrackedPose ToGameAxes(const XrPosef& pose) {
    const XrVector3f& p = pose.position;
    const XrQuaternionf& q = pose.orientation;
    // Mirroring z turns rotations about x and y the other way and leaves those about z as they
    // are.
    return {Vec3(p.x, p.y, -p.z), Quat(q.w, -q.x, -q.y, q.z)};
}

bool Locate(XrSpace space, XrSpace base, XrTime time, TrackedPose& pose, bool* orientationTracked) {
    XrSpaceLocation location{XR_TYPE_SPACE_LOCATION};
    Check(xrLocateSpace(space, base, time, &location), "locate a device");
    const TrackedPose found = ToGameAxes(location.pose);
    if (location.locationFlags & XR_SPACE_LOCATION_POSITION_VALID_BIT) pose.position = found.position;
    if (location.locationFlags & XR_SPACE_LOCATION_ORIENTATION_VALID_BIT) pose.rotation = found.rotation;
    if (orientationTracked) *orientationTracked = location.locationFlags & XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT;
    return location.locationFlags & XR_SPACE_LOCATION_POSITION_TRACKED_BIT;
}

}  // namespace qh::openxr
