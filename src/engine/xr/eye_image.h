#pragma once

#include "engine/xr/tracked_pose.h"

namespace qh {

/// What the headset wants drawn for one eye, and where.
struct EyeImage {
    unsigned framebuffer = 0;
    glm::ivec2 size;
    TrackedPose pose;  ///< from the head
    /// Tangents of the angles to the picture's edges; left and down are negative.
    float left, right, down, up;
};

/// Fills the window with the middle of an eye's image.
void Mirror(const EyeImage& eye, glm::ivec2 windowSize);

}  // namespace qh
