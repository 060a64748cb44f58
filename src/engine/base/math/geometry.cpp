/*
 * Tests boxes and planes against points, boxes and rays, and fits a box round a transformed one.
 * Ray answers are distances because a ray's direction has unit length.
 */
#include "engine/base/math/geometry.h"

#include <algorithm>

namespace qh {

bool Bounds::Contains(Vec3 point) const {
    return glm::all(glm::lessThanEqual(Min(), point)) && glm::all(glm::lessThanEqual(point, Max()));
}

bool Bounds::Intersects(const Bounds& other) const {
    return glm::all(glm::lessThanEqual(Min(), other.Max())) && glm::all(glm::lessThanEqual(other.Min(), Max()));
}

std::optional<float> Bounds::Raycast(const Ray& ray) const {
    const Vec3 toMin = Min() - ray.origin;
    const Vec3 toMax = Max() - ray.origin;
    float enter = 0.0f;
    float leave = kInfinity;
    for (int axis = 0; axis < 3; ++axis) {
        const float pace = ray.direction[axis];
        // Such a ray lies between the two faces for its whole length or misses the box; a division
        // would give no usable distance.
        if (pace == 0.0f) {
            if (toMin[axis] > 0.0f || toMax[axis] < 0.0f) return std::nullopt;
            continue;
        }
        enter = std::max(enter, (pace > 0.0f ? toMin : toMax)[axis] / pace);
        leave = std::min(leave, (pace > 0.0f ? toMax : toMin)[axis] / pace);
    }
    // A box from -1 to 1, met from x = -3 along +x, has enter 2 and leave 4. One behind the ray
    // has a negative leave, below enter's starting 0.
    if (enter > leave) return std::nullopt;
    return enter;
}

Bounds Bounds::Transformed(const Mat4& matrix) const {
    Vec3 reach = kZero;
    // Absolute values add up the farthest corner: a unit cube's half sizes of 0.5, turned by 45
    // degrees, reach 0.707.
    for (int axis = 0; axis < 3; ++axis) reach += glm::abs(Vec3(matrix[axis])) * extents[axis];
    return {MultiplyPoint(matrix, center), reach};
}

std::optional<float> Plane::Raycast(const Ray& ray) const {
    const float approach = Dot(normal, ray.direction);
    if (std::abs(approach) < 1e-7f) return std::nullopt;
    const float along = -SignedDistance(ray.origin) / approach;
    if (along < 0.0f) return std::nullopt;
    return along;
}

}  // namespace qh
