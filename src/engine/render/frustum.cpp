/*
 * Extracts the six planes of a view from its world-to-clip matrix and sorts boxes into outside,
 * inside or crossing.
 */
#include "engine/render/frustum.h"

#include "engine/base/system/fault.h"

namespace qh {

Frustum::Frustum(const Mat4& worldToClip) {
    const Mat4 rows = glm::transpose(worldToClip);
    for (int i = 0; i < 6; ++i) {
        // In clip space a visible point has x, y and z between -w and w. Even planes are therefore
        // w + axis and odd ones w - axis: i = 3 gives w - y, the top.
        const Vec4 plane = i % 2 ? rows[3] - rows[i / 2] : rows[3] + rows[i / 2];
        // Rounding can cancel a far plane that is very far away; it then culls nothing.
        const float length = Length(Vec3(plane));
        planes[i].normal = length > 0.0f ? Vec3(plane) / length : kZero;
        planes[i].distance = length > 0.0f ? plane.w / length : kInfinity;
    }
}

Vec4 Frustum::operator[](int aIndex) const {
    if (aIndex < 0 || aIndex > 5) ThrowFault("aIndex: value must be between 0 and 5");
    return {planes[aIndex].normal, planes[aIndex].distance};
}

EFrustumIntersection Frustum::TestBounds(const Bounds& bounds) const {
    EFrustumIntersection result = EFrustumIntersection::Inside;
    for (const Plane& plane : planes) {
        const float depth = plane.SignedDistance(bounds.center);
        // How far the box extends along the normal: normal (0.6, 0.8, 0) and extents (1, 1, 1)
        // give 1.4, so a centre at depth -1 still crosses the plane.
        const float reach = Dot(glm::abs(plane.normal), bounds.extents);
        if (depth + reach < 0.0f) return EFrustumIntersection::Outside;
        // No return here, because a later plane may still find the box outside.
        if (depth - reach < 0.0f) result = EFrustumIntersection::Intersecting;
    }
    return result;
}

}  // namespace qh
