#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <LinearMath/btVector3.h>

namespace qh::physics {

/// How far along the segment from `from` to `to` (0 to 1) it comes nearest to the box of these half extents about the
/// origin, found by halving what is left of the segment 24 times, since the squared distance is convex along it. Where
/// the processor has SSE2, two halvings are weighed at once, which comes out the same to the bit as one at a time.
btScalar NearestShareOfSegment(const btVector3& from, const btVector3& to, const btVector3& half);
/// Whether the segment surely lies further than `reach` from the box: the box that holds the segment does, by a
/// millimetre more. Far cheaper than the search, and true for many of the capsules near a box.
bool SurelyOutOfReach(const btVector3& from, const btVector3& to, const btVector3& half, btScalar reach);
/// The same as `NearestShareOfSegment`, one halving at a time.
btScalar NearestShareOfSegmentOneAtATime(const btVector3& from, const btVector3& to, const btVector3& half);

/// Contacts between a capsule and a box, found as those between the capsule's segment and the box's core, which is
/// far cheaper than the general test of two convex shapes and gives the same closest points.
struct SegmentBoxCreator final : btCollisionAlgorithmCreateFunc {
    explicit SegmentBoxCreator(bool boxFirst) { m_swapped = boxFirst; }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* first,
                                                   const btCollisionObjectWrapper* second) override;
};

}  // namespace qh::physics
