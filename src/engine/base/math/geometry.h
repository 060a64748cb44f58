#pragma once

#include <optional>

#include "engine/base/math/math.h"

namespace qh {

struct Ray {
    Ray() = default;
    /// `towards` may have any length.
    Ray(Vec3 from, Vec3 towards) : origin(from), direction(Normalized(towards)) {}

    Vec3 GetPoint(float distance) const { return origin + direction * distance; }

    Vec3 origin = kZero;
    Vec3 direction = kForward;  ///< Of unit length.
};

/// A box along the axes. Its faces count as inside.
struct Bounds {
    static Bounds FromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
    static Bounds FromSize(Vec3 center, Vec3 size) { return {center, size * 0.5f}; }

    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }

    bool Contains(Vec3 point) const;
    bool Intersects(const Bounds& other) const;
    /// The point itself if it is inside.
    Vec3 ClosestPoint(Vec3 point) const { return glm::clamp(point, Min(), Max()); }
    float SqrDistance(Vec3 point) const { return SqrLength(point - ClosestPoint(point)); }
    /// How far along the ray the box begins: 0 from inside, nothing on a miss.
    std::optional<float> Raycast(const Ray& ray) const;
    /// The smallest box along the axes round this one once it is transformed.
    Bounds Transformed(const Mat4& matrix) const;

    void Encapsulate(Vec3 point) { *this = FromMinMax(glm::min(Min(), point), glm::max(Max(), point)); }
    void Encapsulate(const Bounds& other) {
        *this = FromMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
    }
    /// Adds `amount` to the size along each axis.
    void Expand(float amount) { extents += amount * 0.5f; }

    friend bool operator==(const Bounds&, const Bounds&) = default;

    Vec3 center = kZero;
    Vec3 extents = kZero;  ///< Half the size.
};

/// The points p with Dot(normal, p) + distance == 0.
struct Plane {
    Plane() = default;
    Plane(Vec3 facing, Vec3 point) : normal(Normalized(facing)), distance(-Dot(normal, point)) {}

    /// Positive on the side that the normal points to.
    float SignedDistance(Vec3 point) const { return Dot(normal, point) + distance; }
    Vec3 ClosestPoint(Vec3 point) const { return point - normal * SignedDistance(point); }
    /// How far along the ray the plane lies; nothing if it is parallel or behind.
    std::optional<float> Raycast(const Ray& ray) const;

    Vec3 normal = kUp;
    float distance = 0.0f;
};

struct Rect {
    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Size() const { return {width, height}; }
    Vec2 Center() const { return Min() + Size() * 0.5f; }
    /// The lower edges are inside, the upper ones are not.
    bool Contains(Vec2 point) const {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }

    friend bool operator==(const Rect&, const Rect&) = default;

    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

}  // namespace qh
