#pragma once

#include "engine/xr/controllers.h"

namespace qh {

// The shapes of the motions that both the desk simulator and the tests' player make.

enum class FlickDirection { Left, Right, Up, Down };

/// How long one stroke of a flick takes.
inline constexpr float kFlickSecs = 0.1f;
/// Metres a second of a hand that is merely going somewhere: too slow to be read as a flick.
inline constexpr float kHandSpeed = 1.8f;

/// Where a flick has taken the hand, in the frame it started from, with `stroke` going from 0 to 1.
TrackedPose Flicked(FlickDirection direction, float stroke);

/// Where a hand finds the holster at its hip, in the space of `head`'s pose.
Vec3 HolsterPlace(const TrackedPose& head, Controller hand);

/// -1 for the left hand, 1 for the right.
inline float SideOf(Controller hand) {
    return hand == Controller::Left ? -1.0f : 1.0f;
}

}  // namespace qh
