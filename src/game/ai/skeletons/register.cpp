/*
 * Hands the skeleton feature's component types to the engine's type registry in one call.
 */
#include "game/ai/skeletons/skeleton.h"
#include "game/ai/skeletons/skeleton_bone.h"
#include "game/ai/skeletons/skeleton_manager.h"
#include "game/registration.h"

namespace qh {

void RegisterSkeletonsTypes() {
    Types::Register<SkeletonManager, Skeleton, SkeletonBone>();
}

}  // namespace qh
