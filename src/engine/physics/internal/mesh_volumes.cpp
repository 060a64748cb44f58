/*
 * Builds volumes out of triangles, as a convex hull or a mesh, and tests pairs of volumes for
 * overlap. The makers drop triangles with next to no area, so the queries can divide by a face's
 * normal or edge lengths. Both classes keep their own triangles for exact queries beside a Bullet
 * shape for collision; the mesh also uses Bullet's tree to pick candidates, whose index leads back
 * to its own triangle. Overlap is decided by the distance between two convex shapes, with a mesh
 * taken one triangle at a time.
 */
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include "engine/physics/internal/convert.h"
#include "engine/physics/internal/volume.h"

namespace qh::physics {
namespace {

/// Hands a function the corners and the index of each triangle that Bullet finds.
template <class Function>
struct EachTriangle final : btTriangleCallback {
    explicit EachTriangle(Function function) : function(function) {}
    void processTriangle(btVector3* corners, int, int index) override { function(corners, size_t(index)); }

    Function function;
};

// Projects the point onto the edge: from (0, 0, 0) to (4, 0, 0), the point (1, 3, 0) gives a share
// of 4 / 16 and so (1, 0, 0). The ends must differ. The share is not clamped here, so a point past
// an end is left to `Lerp`.
Vec3 ClosestOnEdge(Vec3 from, Vec3 to, Vec3 point) {
    return Lerp(from, to, Dot(point - from, to - from) / SqrDistance(from, to));
}

// A point outside no edge is dropped straight onto the plane; otherwise the nearest point on the
// edges it lies outside of wins. Near a corner it can be outside two of them, hence the
// comparison. For corners (0, 0, 0), (1, 0, 0) and (0, 1, 0), the point (0.2, 0.2, 3) gives (0.2,
// 0.2, 0), and (2, 2, 0) gives (0.5, 0.5, 0).
Vec3 ClosestOnTriangle(const Triangle& triangle, Vec3 point) {
    const Vec3 normal = triangle.AreaNormal();
    const Vec3 corners[] = {triangle.a, triangle.b, triangle.c, triangle.a};
    std::optional<Vec3> onEdge;
    for (int i = 0; i < 3; ++i) {
        if (Dot(Cross(corners[i + 1] - corners[i], point - corners[i]), normal) >= 0.0f) continue;
        const Vec3 candidate = ClosestOnEdge(corners[i], corners[i + 1], point);
        if (!onEdge || SqrDistance(candidate, point) < SqrDistance(*onEdge, point)) onEdge = candidate;
    }
    return onEdge ? *onEdge : point - normal * (Dot(point - triangle.a, normal) / SqrLength(normal));
}

Vec3 ClosestOnTriangles(std::span<const Triangle> triangles, Vec3 point) {
    // There must be at least one triangle, which the makers see to by returning null instead of an
    // empty volume.
    Vec3 closest = triangles.front().a;
    for (const Triangle& triangle : triangles) {
        const Vec3 candidate = ClosestOnTriangle(triangle, point);
        if (SqrDistance(candidate, point) < SqrDistance(closest, point)) closest = candidate;
    }
    return closest;
}

/// Only the front stops a ray.
std::optional<ProbeHit> CastAtTriangle(const Triangle& triangle, const Probe& probe) {
    const Vec3 normal = triangle.AreaNormal();
    // The normal is not of unit length, so `height` and `closing` are both scaled by its length,
    // which cancels when they are divided. With a normal of (0, 0, 2) and a ray straight down from
    // 3 above, they are 6 and 2, and the distance is 3.
    const float height = Dot(probe.origin - triangle.a, normal);
    if (height < 0.0f) return {};
    if (!probe.IsRay()) return SweepConvex(probe, 0.0f, [&](Vec3 point) { return ClosestOnTriangle(triangle, point); });

    const float closing = -Dot(probe.direction, normal);
    // Turns away rays that run along the plane or away from it before the division. The reach is
    // multiplied out for the same reason.
    if (closing <= 0.0f || height > probe.reach * closing) return {};
    const float distance = height / closing;
    const Vec3 point = probe.origin + probe.direction * distance;

    constexpr float kSeam = 1e-5f;  // so that no ray slips between two neighbours
    // The shares of `b` and `c` in the point, with the rest being that of `a`. For corners (0, 0,
    // 0), (2, 0, 0) and (0, 2, 0), the point (1, 0.5, 0) has shares of 0.5 and 0.25, which add up
    // to no more than 1, so it is inside.
    const float towardsB = Dot(Cross(point - triangle.a, triangle.c - triangle.a), normal) / SqrLength(normal);
    const float towardsC = Dot(Cross(triangle.b - triangle.a, point - triangle.a), normal) / SqrLength(normal);
    if (towardsB < -kSeam || towardsC < -kSeam || towardsB + towardsC > 1.0f + kSeam) return {};
    return ProbeHit{distance, point, glm::normalize(normal)};
}

// Weighs each corner's coordinates by the area of the triangle between the point and the other two
// corners: at `a` that is the whole area, so the result is `uvs[0]`. The areas have no sign, so
// the point has to lie on the triangle.
Vec2 UvAt(const Triangle& triangle, const Vec2* uvs, Vec3 point) {
    const float area = Length(triangle.AreaNormal());
    return (uvs[0] * Length(Triangle{point, triangle.b, triangle.c}.AreaNormal()) +
            uvs[1] * Length(Triangle{triangle.a, point, triangle.c}.AreaNormal()) +
            uvs[2] * Length(Triangle{triangle.a, triangle.b, point}.AreaNormal())) /
           area;
}

// A triangle with a NaN in its normal fails this too, since the comparison is then false.
bool HasArea(const Triangle& triangle) {
    return Length(triangle.AreaNormal()) > Square(kLeastSize);
}

Bounds BoundsOf(std::span<const Triangle> triangles) {
    Vec3 min = triangles.front().a;
    Vec3 max = min;
    for (const Triangle& triangle : triangles) {
        min = glm::min(glm::min(min, triangle.a), glm::min(triangle.b, triangle.c));
        max = glm::max(glm::max(max, triangle.a), glm::max(triangle.b, triangle.c));
    }
    return Bounds::FromMinMax(min, max);
}

class Hull final : public Volume {
public:
    Hull(const btConvexHullComputer& hull, std::vector<Triangle> surface)
        : shape(&hull.vertices[0].x(), hull.vertices.size()), faces(std::move(surface)) {
        bounds = BoundsOf(faces);
        shape.setMargin(0.003f);  // a hull's margin lies outside it
        // The box that Bullet caches includes the margin, so it is worked out again after the
        // margin is set.
        shape.recalcLocalAabb();
    }

    const btCollisionShape& BulletShape() const override { return shape; }

    Vec3 ClosestPoint(Vec3 point) const override {
        // A point strictly behind all faces is inside and is its own closest point, at a distance
        // of zero.
        const auto isBehind = [&](const Triangle& face) { return Dot(point - face.a, face.AreaNormal()) < 0.0f; };
        return std::ranges::all_of(faces, isBehind) ? point : ClosestOnTriangles(faces, point);
    }

    std::optional<ProbeHit> Cast(const Probe& probe) const override {
        if (!probe.IsRay()) return SweepConvex(probe, 0.0f, [this](Vec3 point) { return ClosestPoint(point); });
        for (const Triangle& face : faces) {
            // The first hit will do: a ray enters a convex body through its front only once, and
            // faces that share a seam give the same distance there. A ray from inside starts
            // behind each face and hits nothing.
            if (const auto hit = CastAtTriangle(face, probe)) return hit;
        }
        return {};
    }

    void AppendTriangles(std::vector<Triangle>& out) const override {
        out.insert(out.end(), faces.begin(), faces.end());
    }

private:
    btConvexHullShape shape;
    std::vector<Triangle> faces;
};

class TriangleMesh final : public Volume {
public:
    TriangleMesh(std::vector<Triangle> surface, std::vector<Vec2> cornerUvs)
        : faces(std::move(surface)), uvs(std::move(cornerUvs)) {
        bounds = BoundsOf(faces);
        // Bullet reports a triangle by its place in this order, so `faces` must keep the same
        // order for the index to fit.
        for (const Triangle& face : faces) data.addTriangle(ToBullet(face.a), ToBullet(face.b), ToBullet(face.c));
        shape = std::make_unique<btBvhTriangleMeshShape>(&data, true);
    }

    const btCollisionShape& BulletShape() const override { return *shape; }
    // A mesh has no inside, so the result is on its surface even for a point that it encloses.
    Vec3 ClosestPoint(Vec3 point) const override { return ClosestOnTriangles(faces, point); }

    bool Touches(Vec3 center, float radius) const override {
        bool touches = false;
        EachTriangle test([&](btVector3*, size_t index) {
            // The tree yields the triangles near the box around the ball, and the distance then
            // decides. The walk cannot be broken off, so once one touches, the rest are passed
            // over.
            touches = touches || Distance(center, ClosestOnTriangle(faces[index], center)) <= radius;
        });
        shape->processAllTriangles(&test, ToBullet(center - radius), ToBullet(center + radius));
        return touches;
    }

    std::optional<ProbeHit> Cast(const Probe& whole) const override {
        const Vec3 extents = whole.Extents();
        Probe probe = whole;
        // Nothing of the mesh can be met beyond this, and it keeps the path finite for a probe
        // without a limit. With the centre 10 away and extents that add up to a length of 2, the
        // reach is at most 12.
        probe.reach = std::min(whole.reach, Distance(whole.origin, bounds.center) + Length(bounds.extents + extents));

        std::optional<ProbeHit> nearest;
        EachTriangle test([&](btVector3*, size_t index) {
            const auto hit = CastAtTriangle(faces[index], probe);
            if (!hit) return;
            nearest = hit;
            // Later triangles are tried with the shorter reach, so a new hit can replace the old
            // one without comparing the two.
            probe.reach = hit->distance;
            if (!uvs.empty()) nearest->uv = UvAt(faces[index], &uvs[index * 3], hit->point);
        });
        // Bullet divides by the length of the path, so it gets a little extra.
        const Vec3 end = probe.origin + probe.direction * (probe.reach + 0.01f);
        shape->performConvexcast(&test, ToBullet(probe.origin), ToBullet(end), ToBullet(-extents), ToBullet(extents));
        return nearest;
    }

    void AppendTriangles(std::vector<Triangle>& out) const override {
        out.insert(out.end(), faces.begin(), faces.end());
    }

private:
    std::vector<Triangle> faces;
    std::vector<Vec2> uvs;
    // `shape` keeps a pointer to this, so it has to be declared first in order to be destroyed
    // last, and a built mesh must stay where it is in memory.
    btTriangleMesh data;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

bool ConvexOverlap(const btConvexShape& a, const btTransform& poseA, const btConvexShape& b, const btTransform& poseB) {
    // The distance is measured between the shapes without their margins, and fails if even those intersect.
    btGjkEpaSolver2::sResults result;
    if (!btGjkEpaSolver2::Distance(&a, poseA, &b, poseB, btVector3(1.0f, 0.0f, 0.0f), result)) {
        return result.status == btGjkEpaSolver2::sResults::Penetrating;
    }
    // Shapes 0.002 apart with margins of 0.003 and 0 overlap.
    return result.distance <= a.getMargin() + b.getMargin();
}

// Works in the mesh's space: the triangles need no transform, and `poseInMesh` is the convex
// shape's pose as seen from the mesh.
bool MeshOverlap(const btConcaveShape& mesh, const btConvexShape& convex, const btTransform& poseInMesh) {
    bool overlaps = false;
    EachTriangle test([&](btVector3* corners, size_t) {
        btTriangleShape triangle(corners[0], corners[1], corners[2]);
        // Bullet gives a new triangle a margin of its own, which would count as an overlap before
        // the surfaces meet.
        triangle.setMargin(0.0f);
        overlaps = overlaps || ConvexOverlap(triangle, btTransform::getIdentity(), convex, poseInMesh);
    });
    btVector3 min, max;
    convex.getAabb(poseInMesh, min, max);
    mesh.processAllTriangles(&test, min, max);
    return overlaps;
}

}  // namespace

// Null if there are no points or they span no face with an area, as when all lie on one line.
std::unique_ptr<Volume> MakeHull(std::span<const Vec3> points) {
    if (points.empty()) return nullptr;
    btConvexHullComputer hull;
    hull.compute(&points.front().x, sizeof(Vec3), int(points.size()), 0.0f, 0.0f);

    std::vector<Triangle> faces;
    const auto corner = [&](int index) { return FromBullet(hull.vertices[index]); };
    for (int i = 0; i < hull.faces.size(); ++i) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[i]];
        const int start = first->getSourceVertex();
        // Cuts each face into a fan around its first corner. For corners 0, 1, 2 and 3 the walk
        // starts at the edge from 1 to 2 and gives (0, 1, 2) and (0, 2, 3), then ends at the edge
        // that leads back to 0.
        for (auto* edge = first->getNextEdgeOfFace(); edge->getTargetVertex() != start;
             edge = edge->getNextEdgeOfFace()) {
            const Triangle face{corner(start), corner(edge->getSourceVertex()), corner(edge->getTargetVertex())};
            if (HasArea(face)) faces.push_back(face);
        }
    }
    if (faces.empty()) return nullptr;
    return std::make_unique<Hull>(hull, std::move(faces));
}

// Closes the gaps in place, which works because `kept` never runs ahead of `i`. If the second of
// three triangles is dropped, the third moves to place 1 and its coordinates from 6 to 8 move to 3
// to 5. `uvs` is either empty or holds three for each triangle; what remains at its end belongs to
// no face.
std::unique_ptr<Volume> MakeTriangleMesh(std::vector<Triangle> triangles, std::vector<Vec2> uvs) {
    size_t kept = 0;
    for (size_t i = 0; i < triangles.size(); ++i) {
        if (!HasArea(triangles[i])) continue;
        for (size_t corner = 0; corner < 3 && !uvs.empty(); ++corner) uvs[kept * 3 + corner] = uvs[i * 3 + corner];
        triangles[kept++] = triangles[i];
    }
    if (kept == 0) return nullptr;
    triangles.resize(kept);
    return std::make_unique<TriangleMesh>(std::move(triangles), std::move(uvs));
}

bool Overlap(const Volume& a, const btTransform& poseA, const Volume& b, const btTransform& poseB) {
    const btCollisionShape& shapeA = a.BulletShape();
    const btCollisionShape& shapeB = b.BulletShape();
    // Swaps the two so that `b` is convex from here on, which takes one call at most. Two meshes
    // never overlap by this test.
    if (!shapeB.isConvex()) return shapeA.isConvex() && Overlap(b, poseB, a, poseA);

    const auto& convexB = static_cast<const btConvexShape&>(shapeB);
    if (!shapeA.isConvex()) {
        return MeshOverlap(static_cast<const btConcaveShape&>(shapeA), convexB, poseA.inverseTimes(poseB));
    }
    // Most of what a trigger holds is well inside it, which is far cheaper to show.
    if (b.roundness > 0.0f && a.Touches(FromBullet(poseA.invXform(poseB.getOrigin())), b.roundness)) return true;
    // A miss by the ball above proves nothing, since `b` may reach beyond it, so the full test
    // still has to run.
    return ConvexOverlap(static_cast<const btConvexShape&>(shapeA), poseA, convexB, poseB);
}

}  // namespace qh::physics
