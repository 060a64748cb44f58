#pragma once

namespace qh {

/// Smooth gradient noise in [0, 1], with features about one unit wide. It is 0.5 at whole coordinates.
float PerlinNoise(float x, float y);

}  // namespace qh
