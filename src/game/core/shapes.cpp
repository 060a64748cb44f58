/*
 * Geometry helpers for bounds, rectangles, vectors and capsules, and one step of a damped spring.
 * Capsule::Translate and Spring::spring change their values in place; the other functions return
 * new ones.
 */
#include "game/core/shapes.h"

#include "engine/base/math/random.h"
#include "engine/scene/object.h"

namespace qh {
namespace {

Bounds Transformed(const Object& self, const Bounds& bounds, Vec3 (Object::*transform)(Vec3) const) {
    // Starts as a point at the transformed centre and grows to take in all eight corners. The
    // result stays aligned to the axes, so a turned box gets a larger one around it.
    Bounds result{(self.*transform)(bounds.center), kZero};
    for (const Vec3 corner : BoundsExtensions::GetCorners(bounds)) result.Encapsulate((self.*transform)(corner));
    return result;
}

}  // namespace

std::array<Vec3, 8> BoundsExtensions::GetCorners(const Bounds& bounds, bool includePosition) {
    std::array<Vec3, 8> corners;
    for (size_t i = 0; i < corners.size(); ++i) {
        // The bits of the index choose the sides, 4 for x, 2 for y and 1 for z: corner 5 is +x,
        // -y, +z.
        const Vec3 side(i & 4 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 1 ? 1.0f : -1.0f);
        corners[i] = (includePosition ? bounds.center : kZero) + side * bounds.extents;
    }
    return corners;
}

Bounds BoundsExtensions::TransformBounds(const Object& self, const Bounds& bounds) {
    return Transformed(self, bounds, &Object::TransformPoint);
}

Bounds BoundsExtensions::InverseTransformBounds(const Object& self, const Bounds& bounds) {
    return Transformed(self, bounds, &Object::InverseTransformPoint);
}

float VectorExtensionMethods::randomRange(Vec2 range) {
    return Random::Range(range.x, range.y);
}

Vec3 VectorExtensionMethods::Clamp(Vec3 v, Vec3 min, Vec3 max) {
    return {qh::Clamp(v.x, min.x, max.x), qh::Clamp(v.y, min.y, max.y), qh::Clamp(v.z, min.z, max.z)};
}

Rect RectExtensionMethods::Expanded(Rect rect, float widthAmount, float heightAmount) {
    // The size grows by twice the amount, which keeps the centre in place: x 10 and width 20,
    // expanded by 3, become 7 and 26.
    return {rect.x - widthAmount, rect.y - heightAmount, rect.width + 2.0f * widthAmount,
            rect.height + 2.0f * heightAmount};
}

Rect RectExtensionMethods::Shifted(Rect rect, float xAmount, float yAmount) {
    return {rect.x + xAmount, rect.y + yAmount, rect.width, rect.height};
}

Capsule::Capsule(Vec3 center, float height, float radius, Vec3 axis)
    : Capsule(center - Normalized(axis) * (height * 0.5f), center + Normalized(axis) * (height * 0.5f), radius) {}

Bounds Capsule::Bounds() const {
    const Vec3 tip = Normalized(PointA - PointB) * Radius;
    qh::Bounds bounds{Center(), Vec3(Radius)};
    bounds.Encapsulate(PointA + tip);
    bounds.Encapsulate(PointB - tip);
    return bounds;
}

void Capsule::Translate(Vec3 translation) {
    PointA += translation;
    PointB += translation;
}

// An implicit Euler step towards xt, with zeta as damping ratio, omega as angular frequency and h
// as time step. From rest at 0 with xt, zeta, omega and h all 1, f is 3 and k is 0.25, so x and v
// both become 0.25.
void Spring::spring(float& x, float& v, float xt, float zeta, float omega, float h) {
    const float f = 1.0f + 2.0f * h * zeta * omega;
    const float hoo = h * omega * omega;
    const float hhoo = h * hoo;
    const float k = 1.0f / (f + hhoo);
    const float newX = k * (f * x + h * v + hhoo * xt);
    // The velocity needs the old x, which is why the new position is stored last.
    v = k * (v + hoo * (xt - x));
    x = newX;
}

}  // namespace qh
