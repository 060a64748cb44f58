#include "engine/physics/internal/segment_box.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace qh::physics {
namespace {

/// Steps of the search along the segment: each halves what is left of it, to well under a micrometre of a limb.
constexpr int kSearchSteps = 24;
/// How far along the segment an end must lie from its closest point to hold it as a point of its own.
constexpr btScalar kApart = 0.01f;

/// How far the point lies outside the box of these half extents about the origin, along each axis.
btVector3 Excess(const btVector3& point, const btVector3& half) {
    return {point.x() - btClamped(point.x(), -half.x(), half.x()),
            point.y() - btClamped(point.y(), -half.y(), half.y()),
            point.z() - btClamped(point.z(), -half.z(), half.z())};
}

/// The closest points of a segment and a box; where the segment passes through the box, its deepest point instead.
struct Closest {
    btVector3 onSegment;
    btVector3 normal;   ///< Out of the box, towards the segment.
    btScalar distance;  ///< Negative if the segment passes through it.
};

Closest SegmentAndBox(const btVector3& from, const btVector3& to, const btVector3& half) {
    // The squared distance from the box is convex along the segment, so its slope changes sign once.
    const btVector3 along = to - from;
    btScalar low = 0.0f, high = 1.0f;
    for (int step = 0; step < kSearchSteps; ++step) {
        const btScalar middle = 0.5f * (low + high);
        (Excess(from + along * middle, half).dot(along) > 0.0f ? high : low) = middle;
    }
    const btVector3 point = from + along * (0.5f * (low + high));
    const btVector3 out = Excess(point, half);
    const btScalar distance = out.length();
    if (distance > 1e-6f) return {point, out / distance, distance};

    // Through the box: out by the face that takes the least way.
    Closest best{point, btVector3(0.0f, 0.0f, 0.0f), -BT_LARGE_FLOAT};
    for (int axis = 0; axis < 3; ++axis) {
        for (const btScalar side : {1.0f, -1.0f}) {
            const btVector3& deepest = from[axis] * side < to[axis] * side ? from : to;
            const btScalar depth = half[axis] - deepest[axis] * side;
            if (-depth <= best.distance) continue;
            best.onSegment = deepest;
            best.normal = btVector3(0.0f, 0.0f, 0.0f);
            best.normal[axis] = side;
            best.distance = -depth;
        }
    }
    return best;
}

class SegmentBox final : public btActivatingCollisionAlgorithm {
public:
    SegmentBox(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* first,
               const btCollisionObjectWrapper* second, bool boxFirst)
        : btActivatingCollisionAlgorithm(info, first, second),
          manifold(m_dispatcher->getNewManifold(first->getCollisionObject(), second->getCollisionObject())),
          boxFirst(boxFirst) {}

    ~SegmentBox() override { m_dispatcher->releaseManifold(manifold); }

    void processCollision(const btCollisionObjectWrapper* first, const btCollisionObjectWrapper* second,
                          const btDispatcherInfo&, btManifoldResult* result) override {
        const btCollisionObjectWrapper* capsuleSide = boxFirst ? second : first;
        const btCollisionObjectWrapper* boxSide = boxFirst ? first : second;
        const auto& capsule = static_cast<const btCapsuleShape&>(*capsuleSide->getCollisionShape());
        const auto& box = static_cast<const btBoxShape&>(*boxSide->getCollisionShape());
        const btTransform& boxPose = boxSide->getWorldTransform();
        const btTransform& capsulePose = capsuleSide->getWorldTransform();

        const btVector3 halfAxis = capsulePose.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
        const btVector3 from = boxPose.invXform(capsulePose.getOrigin() - halfAxis);
        const btVector3 to = boxPose.invXform(capsulePose.getOrigin() + halfAxis);
        const btVector3 core = box.getHalfExtentsWithoutMargin();
        const Closest closest = SegmentAndBox(from, to, core);

        result->setPersistentManifold(manifold);
        Add(closest, boxPose, box.getMargin() + capsule.getRadius(), box.getMargin(), result);
        // A capsule lying along a face touches it along a line: its other ends within reach hold it too, at once.
        if (closest.distance > 0.0f) {
            for (const btVector3& end : {from, to}) {
                if ((end - closest.onSegment).length2() < kApart * kApart) continue;
                const btVector3 out = Excess(end, core);
                const btScalar distance = out.length();
                if (distance <= 1e-6f) continue;
                const Closest other{end, out / distance, distance};
                if (distance - box.getMargin() - capsule.getRadius() < manifold->getContactBreakingThreshold())
                    Add(other, boxPose, box.getMargin() + capsule.getRadius(), box.getMargin(), result);
            }
        }
        result->refreshContactPoints();
    }

    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1.0f;
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override { manifolds.push_back(manifold); }

private:
    void Add(const Closest& closest, const btTransform& boxPose, btScalar reach, btScalar margin,
             btManifoldResult* result) const {
        const btScalar distance = closest.distance - reach;
        const btVector3 normal = boxPose.getBasis() * closest.normal;  // from the box towards the capsule
        const btVector3 onBox = boxPose(closest.onSegment - closest.normal * closest.distance) + normal * margin;
        if (boxFirst) {
            result->addContactPoint(-normal, onBox + normal * distance, distance);
        } else {
            result->addContactPoint(normal, onBox, distance);
        }
    }

    btPersistentManifold* manifold;
    bool boxFirst;
};

}  // namespace

btCollisionAlgorithm* SegmentBoxCreator::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                                  const btCollisionObjectWrapper* first,
                                                                  const btCollisionObjectWrapper* second) {
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SegmentBox));
    return new (memory) SegmentBox(info, first, second, m_swapped);
}

}  // namespace qh::physics
