#pragma once

#include <string>

#include "engine/xr/tracked_pose.h"

namespace qh {

namespace TrackedPoseExtensions {

/// "Pos: (x, y, z) Rot: (x, y, z, w)", or "Identify" in place of an unturned orientation.
std::string ToString(const TrackedPose& pose);

}  // namespace TrackedPoseExtensions

}  // namespace qh
