/*
 * Shifts GLM's signed Perlin noise to centre on 0.5, clamping any overshoot.
 */
#include "engine/base/math/noise.h"

#include <glm/gtc/noise.hpp>

#include "engine/base/math/math.h"

namespace qh {

float PerlinNoise(float x, float y) {
    return Clamp01(0.5f + 0.5f * glm::perlin(Vec2(x, y)));
}

}  // namespace qh
