#include "game/ai/skeletons/skeleton_bone.h"

#include "engine/animation/ragdoll/muscle.h"
#include "engine/base/unbuilt.h"

namespace qh {

Ref<Muscle> SkeletonBone::muscle() const {
    return GetComponent<Muscle>();
}

void SkeletonBone::ProcessCollision(const Collision& /*collision*/, float /*impulse*/, float /*damageMlp*/,
                                    bool /*isStay*/) {
    Unbuilt();  // splinters, and a bone broken off where it was struck
}

}  // namespace qh
