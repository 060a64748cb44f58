/*
 * Makes box, sphere and capsule volumes, each centred on its own origin and lined up with its
 * axes. The factories at the end choose the class and give null for sizes that are too small. Each
 * volume holds a Bullet shape, but answers closest points, casts and triangles from its own half
 * sizes, so the two must describe the same form. Casts go through SweepConvex with a closest-point
 * function, except a ray against a box, which is solved directly.
 */
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>

#include "engine/physics/internal/convert.h"
#include "engine/physics/internal/volume.h"

namespace qh::physics {
namespace {

void AppendHullOf(std::span<const Vec3> points, std::vector<Triangle>& triangles) {
    if (const auto hull = MakeHull(points)) hull->AppendTriangles(triangles);
}

class Box final : public Volume {
public:
    explicit Box(Vec3 halfSize) : shape(ToBullet(halfSize)) {
        bounds.extents = halfSize;
        shape.setMargin(std::min(shape.getMargin(), 0.01f));  // the margin rounds the edges off
    }

    const btCollisionShape& BulletShape() const override { return shape; }
    Vec3 ClosestPoint(Vec3 point) const override { return glm::clamp(point, -bounds.extents, bounds.extents); }

    std::optional<ProbeHit> Cast(const Probe& probe) const override {
        if (probe.IsRay()) return CastRay(probe);
        return SweepConvex(probe, 0.0f, [this](Vec3 point) { return ClosestPoint(point); });
    }

    void AppendTriangles(std::vector<Triangle>& triangles) const override {
        for (int axis = 0; axis < 3; ++axis) {
            // Multiplying u by side as well as out keeps u × v pointing outwards on both faces of
            // an axis, so all triangles wind the same way.
            for (const float side : {-1.0f, 1.0f}) {
                Vec3 out = kZero, u = kZero, v = kZero;
                out[axis] = bounds.extents[axis] * side;
                u[(axis + 1) % 3] = bounds.extents[(axis + 1) % 3] * side;
                v[(axis + 2) % 3] = bounds.extents[(axis + 2) % 3];
                triangles.push_back({out - u - v, out + u - v, out + u + v});
                triangles.push_back({out - u - v, out + u + v, out - u + v});
            }
        }
    }

private:
    // Cuts the ray against the three pairs of faces: it is inside from the last entry to the first
    // exit. With half size 1, origin x = -3 and direction +x, it enters at 2 and leaves at 4; a
    // reach of 1.5 lowers leave to 1.5, so it misses.
    std::optional<ProbeHit> CastRay(const Probe& ray) const {
        float enter = -kInfinity;
        float leave = ray.reach;
        int face = 0;
        for (int axis = 0; axis < 3; ++axis) {
            // A ray parallel to these faces never crosses them, and dividing by zero could give
            // NaN.
            if (ray.direction[axis] == 0.0f) {
                if (std::abs(ray.origin[axis]) > bounds.extents[axis]) return {};
                continue;
            }
            const float farSide = bounds.extents[axis] * Sign(ray.direction[axis]);
            const float near = (-farSide - ray.origin[axis]) / ray.direction[axis];
            leave = std::min(leave, (farSide - ray.origin[axis]) / ray.direction[axis]);
            if (near <= enter) continue;
            enter = near;
            face = axis;
        }
        // A ray that starts inside has a negative enter, and so hits nothing.
        if (enter < 0.0f || enter > leave) return {};

        Vec3 normal = kZero;
        normal[face] = -Sign(ray.direction[face]);
        return ProbeHit{enter, ray.origin + ray.direction * enter, normal};
    }

    btBoxShape shape;
};

/// All that lies within a radius of a segment.
template <class Shape>
class Capsule final : public Volume {
public:
    // halfAxis must lie along one axis with no negative part, as it serves as a clamp limit and an
    // extent. Zero makes a sphere, whose Bullet shape takes no further dimensions.
    template <class... Dimensions>
    explicit Capsule(Vec3 halfAxis, float radius, Dimensions... more) : shape(radius, more...), halfAxis(halfAxis) {
        bounds.extents = halfAxis + radius;
        roundness = radius;
    }

    const btCollisionShape& BulletShape() const override { return shape; }

    Vec3 ClosestPoint(Vec3 point) const override {
        const Vec3 onAxis = ClosestOnAxis(point);
        const float distance = Distance(point, onAxis);
        return distance <= roundness ? point : onAxis + (point - onAxis) * (roundness / distance);
    }

    std::optional<ProbeHit> Cast(const Probe& probe) const override {
        return SweepConvex(probe, roundness, [this](Vec3 point) { return ClosestOnAxis(point); });
    }

    void AppendTriangles(std::vector<Triangle>& triangles) const override {
        std::vector<Vec3> points;
        // Both ends get 40 directions, with repeats at the poles; the hull joins them. Its corners
        // lie on the true surface, its flat faces slightly within.
        for (int pitch = -90; pitch <= 90; pitch += 45) {
            for (int yaw = 0; yaw < 360; yaw += 45) {
                const Vec3 out = Euler(float(pitch), float(yaw), 0.0f) * kForward * roundness;
                points.insert(points.end(), {out + halfAxis, out - halfAxis});
            }
        }
        AppendHullOf(points, triangles);
    }

private:
    Vec3 ClosestOnAxis(Vec3 point) const { return glm::clamp(point, -halfAxis, halfAxis); }

    Shape shape;
    Vec3 halfAxis;
};

}  // namespace

std::unique_ptr<Volume> MakeBox(Vec3 halfSize) {
    if (std::min({halfSize.x, halfSize.y, halfSize.z}) < kLeastSize) return nullptr;
    return std::make_unique<Box>(halfSize);
}

std::unique_ptr<Volume> MakeCapsule(float radius, float halfLength, int axis) {
    if (radius < kLeastSize) return nullptr;
    if (halfLength < kLeastSize) return std::make_unique<Capsule<btSphereShape>>(kZero, radius);

    // Bullet's capsule length leaves out the round ends: half length 0.5 and radius 0.25 give 1,
    // for 1.5 overall.
    const float length = 2.0f * halfLength;
    if (axis == 0) return std::make_unique<Capsule<btCapsuleShapeX>>(kRight * halfLength, radius, length);
    if (axis == 1) return std::make_unique<Capsule<btCapsuleShape>>(kUp * halfLength, radius, length);
    return std::make_unique<Capsule<btCapsuleShapeZ>>(kForward * halfLength, radius, length);
}

}  // namespace qh::physics
