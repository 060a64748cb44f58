#pragma once

#include "engine/scene/tween/tween.h"

namespace qh::Tweens {

/// Moves the object along a smooth curve through the points, spending the same time between any two, and facing ahead.
/// Without points it only waits.
Tween MoveSpline(Object& object, std::vector<Vec3> points, float secs);

}  // namespace qh::Tweens
