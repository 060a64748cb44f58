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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qh::physics {
namespace {

/// Steps of the search along the segment: each halves what is left of it, to well under a micrometre of a limb.
constexpr int kSearchSteps = 24;
/// Metres by which a segment must lie beyond reach, by the bound of `SurelyOutOfReach`, for no rounding of the search
/// to bring it in.
constexpr btScalar kSurelyBeyond = 1e-3f;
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

/// Whether the squared distance from the box rises at this share of the way along the segment.
bool RisesAt(btScalar share, const btVector3& from, const btVector3& along, const btVector3& half) {
    return Excess(from + along * share, half).dot(along) > 0.0f;
}

Closest SegmentAndBox(const btVector3& from, const btVector3& to, const btVector3& half) {
    const btVector3 along = to - from;
    const btVector3 point = from + along * NearestShareOfSegment(from, to, half);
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
        result->setPersistentManifold(manifold);
        const btScalar reach = box.getMargin() + capsule.getRadius();
        if (SurelyOutOfReach(from, to, core, reach + manifold->getContactBreakingThreshold())) {
            // Bullet would refuse each point for its distance, and then refresh what the manifold holds.
            result->refreshContactPoints();
            return;
        }
        const Closest closest = SegmentAndBox(from, to, core);

        Add(closest, boxPose, reach, box.getMargin(), result);
        // A capsule lying along a face touches it along a line: its other ends within reach hold it too, at once.
        if (closest.distance > 0.0f) {
            for (const btVector3& end : {from, to}) {
                if ((end - closest.onSegment).length2() < kApart * kApart) continue;
                const btVector3 out = Excess(end, core);
                const btScalar distance = out.length();
                if (distance <= 1e-6f) continue;
                const Closest other{end, out / distance, distance};
                if (distance - box.getMargin() - capsule.getRadius() < manifold->getContactBreakingThreshold())
                    Add(other, boxPose, reach, box.getMargin(), result);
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

bool SurelyOutOfReach(const btVector3& from, const btVector3& to, const btVector3& half, btScalar reach) {
    btVector3 low = from, high = from;
    low.setMin(to);
    high.setMax(to);
    btVector3 gap(0.0f, 0.0f, 0.0f);
    for (int axis = 0; axis < 3; ++axis) gap[axis] = std::max({low[axis] - half[axis], -half[axis] - high[axis], 0.0f});
    return gap.length2() > (reach + kSurelyBeyond) * (reach + kSurelyBeyond);
}

btScalar NearestShareOfSegmentOneAtATime(const btVector3& from, const btVector3& to, const btVector3& half) {
    // The slope of the squared distance changes sign once.
    const btVector3 along = to - from;
    btScalar low = 0.0f, high = 1.0f;
    for (int step = 0; step < kSearchSteps; ++step) {
        const btScalar middle = 0.5f * (low + high);
        (RisesAt(middle, from, along, half) ? high : low) = middle;
    }
    return 0.5f * (low + high);
}

#if defined(__SSE2__)
btScalar NearestShareOfSegment(const btVector3& from, const btVector3& to, const btVector3& half) {
    static_assert(kSearchSteps % 2 == 0);
    // Each lane weighs a share of its own, by the same products and sums as `RisesAt`: the middle, and the middles of
    // the halves on either side of it, one of which is the next halving's.
    const btVector3 along = to - from;
    const __m128 fromX = _mm_set1_ps(from.x()), fromY = _mm_set1_ps(from.y()), fromZ = _mm_set1_ps(from.z());
    const __m128 alongX = _mm_set1_ps(along.x()), alongY = _mm_set1_ps(along.y()), alongZ = _mm_set1_ps(along.z());
    const __m128 highX = _mm_set1_ps(half.x()), highY = _mm_set1_ps(half.y()), highZ = _mm_set1_ps(half.z());
    const __m128 lowX = _mm_set1_ps(-half.x()), lowY = _mm_set1_ps(-half.y()), lowZ = _mm_set1_ps(-half.z());
    // A clamped coordinate may differ from btClamped's in the sign of a zero, which no sum that follows can tell.
    const auto excess = [](__m128 point, __m128 low, __m128 high) {
        return _mm_sub_ps(point, _mm_min_ps(_mm_max_ps(point, low), high));
    };

    btScalar low = 0.0f, high = 1.0f;
    for (int step = 0; step < kSearchSteps; step += 2) {
        const btScalar middle = 0.5f * (low + high);
        const btScalar before = 0.5f * (low + middle);
        const btScalar after = 0.5f * (middle + high);
        const __m128 share = _mm_setr_ps(middle, before, after, after);
        const __m128 x = excess(_mm_add_ps(fromX, _mm_mul_ps(alongX, share)), lowX, highX);
        const __m128 y = excess(_mm_add_ps(fromY, _mm_mul_ps(alongY, share)), lowY, highY);
        const __m128 z = excess(_mm_add_ps(fromZ, _mm_mul_ps(alongZ, share)), lowZ, highZ);
        const __m128 slope =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, alongX), _mm_mul_ps(y, alongY)), _mm_mul_ps(z, alongZ));
        const int rises = _mm_movemask_ps(_mm_cmpgt_ps(slope, _mm_setzero_ps()));
        if (rises & 1) {
            high = middle;
            ((rises & 2) ? high : low) = before;
        } else {
            low = middle;
            ((rises & 4) ? high : low) = after;
        }
    }
    return 0.5f * (low + high);
}
#else
btScalar NearestShareOfSegment(const btVector3& from, const btVector3& to, const btVector3& half) {
    return NearestShareOfSegmentOneAtATime(from, to, half);
}
#endif

btCollisionAlgorithm* SegmentBoxCreator::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                                  const btCollisionObjectWrapper* first,
                                                                  const btCollisionObjectWrapper* second) {
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SegmentBox));
    return new (memory) SegmentBox(info, first, second, m_swapped);
}

}  // namespace qh::physics
