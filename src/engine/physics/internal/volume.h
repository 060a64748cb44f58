#pragma once

#include <memory>
#include <span>
#include <vector>

#include "engine/base/math/geometry.h"
#include "engine/base/recycler.h"
#include "engine/physics/internal/probe.h"
#include "engine/physics/triangle.h"

class btCollisionShape;
class btTransform;

namespace qh::physics {

/// The form of a collider, in its own axes and with its scale applied.
/// Queries are answered here: Bullet's own casts are only good to a millimetre, and hit what they start in.
class Volume {
public:
    virtual ~Volume() = default;

    // A collider gets a new form whenever its scale changes, as a casing's does each time it leaves the gun.
    static void* operator new(size_t size) { return Recycler::TakeOrThrow(size); }
    static void operator delete(void* volume) { Recycler::Give(volume); }

    /// What Bullet finds contacts with.
    virtual const btCollisionShape& BulletShape() const = 0;
    virtual std::optional<ProbeHit> Cast(const Probe& probe) const = 0;
    /// The point itself if it is inside.
    virtual Vec3 ClosestPoint(Vec3 point) const = 0;
    virtual bool Touches(Vec3 center, float radius) const {
        return SqrDistance(center, ClosestPoint(center)) <= Square(radius);
    }
    virtual void AppendTriangles(std::vector<Triangle>& triangles) const = 0;

    Bounds bounds;
    float roundness = 0.0f;  ///< Metres by which the corners of the bounds are rounded off.
};

// Each of these gives null for a form that has no size.
std::unique_ptr<Volume> MakeBox(Vec3 halfSize);
/// A sphere if `halfLength`, the distance from the middle to the centre of a cap, is 0.
std::unique_ptr<Volume> MakeCapsule(float radius, float halfLength, int axis);
std::unique_ptr<Volume> MakeHull(std::span<const Vec3> points);
/// `uvs` is empty, or holds three for each triangle.
std::unique_ptr<Volume> MakeTriangleMesh(std::vector<Triangle> triangles, std::vector<Vec2> uvs);

/// Two triangle meshes never overlap.
bool Overlap(const Volume& a, const btTransform& poseA, const Volume& b, const btTransform& poseB);

/// Metres below which a form counts as having no size.
inline constexpr float kLeastSize = 1e-5f;

}  // namespace qh::physics
