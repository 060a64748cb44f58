/*
 * Turns a tracked pose into one line of text, with the position to two decimals and the rotation
 * to three.
 */
#include "game/body/tracked/tracked_pose_extensions.h"

#include "engine/base/text/log.h"

namespace qh {

std::string TrackedPoseExtensions::ToString(const TrackedPose& pose) {
    const std::string rotation = pose.rotation == kIdentity ? "Identify" : fmt::format("{:.3f}", pose.rotation);
    return fmt::format("Pos: {:.2f} Rot: {}", pose.position, rotation);
}

}  // namespace qh
