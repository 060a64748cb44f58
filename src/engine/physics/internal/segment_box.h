#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>

namespace qh::physics {

/// Contacts between a capsule and a box, found as those between the capsule's segment and the box's core, which is
/// far cheaper than the general test of two convex shapes and gives the same closest points.
struct SegmentBoxCreator final : btCollisionAlgorithmCreateFunc {
    explicit SegmentBoxCreator(bool boxFirst) { m_swapped = boxFirst; }
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                   const btCollisionObjectWrapper* first,
                                                   const btCollisionObjectWrapper* second) override;
};

}  // namespace qh::physics
