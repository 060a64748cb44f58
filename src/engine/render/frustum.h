#pragma once

#include <array>

#include "engine/base/math/geometry.h"

namespace qh {

enum class EFrustumIntersection { Outside, Inside, Intersecting };

/// What a camera sees, as six planes that face inwards. What lies on a plane is inside.
class Frustum {
public:
    explicit Frustum(const Mat4& worldToClip);

    Plane left() const { return planes[0]; }
    Plane right() const { return planes[1]; }
    Plane bottom() const { return planes[2]; }
    Plane top() const { return planes[3]; }
    Plane near() const { return planes[4]; }
    Plane far() const { return planes[5]; }
    /// In the order above, as the normal and the distance.
    Vec4 operator[](int aIndex) const;

    EFrustumIntersection TestPoint(Vec3 point) const { return TestBounds({point, kZero}); }
    /// A box that is just outside a corner may count as intersecting.
    EFrustumIntersection TestBounds(const Bounds& bounds) const;
    bool Intersects(const Bounds& bounds) const { return TestBounds(bounds) != EFrustumIntersection::Outside; }

private:
    std::array<Plane, 6> planes;
};

}  // namespace qh
