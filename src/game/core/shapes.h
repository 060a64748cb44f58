#pragma once

#include <array>

#include "engine/base/math/geometry.h"

namespace qh {

class Object;

namespace BoundsExtensions {

std::array<Vec3, 8> GetCorners(const Bounds& bounds, bool includePosition = true);
/// The box round a box of the object's own space, in the world; and the other way round.
Bounds TransformBounds(const Object& self, const Bounds& bounds);
Bounds InverseTransformBounds(const Object& self, const Bounds& bounds);

}  // namespace BoundsExtensions

/// A Vec2 as a range has its minimum in x and its maximum in y.
namespace VectorExtensionMethods {

inline float min(Vec2 range) {
    return range.x;
}
inline float max(Vec2 range) {
    return range.y;
}
inline bool InRange(Vec2 range, float val) {
    return range.x <= val && val <= range.y;
}
inline Vec2 SetMinMax(float min, float max) {
    return {min, max};
}
float randomRange(Vec2 range);
Vec3 Clamp(Vec3 v, Vec3 min, Vec3 max);
inline Vec3 Normalize2D(Vec3 v) {
    return Normalized(Flattened(v));
}

}  // namespace VectorExtensionMethods

using VectorExtensionMethods::InRange;
using VectorExtensionMethods::Normalize2D;
using VectorExtensionMethods::randomRange;

namespace RectExtensionMethods {

/// Grown by the amounts on every side.
Rect Expanded(Rect rect, float widthAmount, float heightAmount);
Rect Shifted(Rect rect, float xAmount, float yAmount);

}  // namespace RectExtensionMethods

struct Capsule {
    Capsule() = default;
    Capsule(Vec3 pointA, Vec3 pointB, float radius) : PointA(pointA), PointB(pointB), Radius(radius) {}
    /// `height` lies between the centres of the end spheres.
    Capsule(Vec3 center, float height, float radius, Vec3 axis);

    float Diameter() const { return 2.0f * Radius; }
    float Height() const { return Distance(PointA, PointB); }
    Vec3 Center() const { return (PointA + PointB) * 0.5f; }
    /// Holds the middle and both tips; the ends of a tilted capsule can reach outside it.
    qh::Bounds Bounds() const;

    void Translate(Vec3 translation);
    void Translate(Vec3 direction, float distance) { Translate(Normalized(direction) * distance); }

    Vec3 PointA;
    Vec3 PointB;
    float Radius = 0.0f;
};

namespace Spring {

/// One implicit step `h` of position `x` and velocity `v` towards `xt`, with damping ratio `zeta` and angular
/// frequency `omega`.
void spring(float& x, float& v, float xt, float zeta, float omega, float h);

}  // namespace Spring

}  // namespace qh
