/*
 * Looks the muscle up afresh on each call, and tests for a negative index before the cast to
 * size_t would make it huge.
 */
#include "game/body/muscle_id.h"

#include "engine/animation/ragdoll/ragdoll_controller.h"

namespace qh {

void MuscleID::Describe(Type<MuscleID>& type) {
    QH_FIELDS(type, puppet, muscleIndex);
}

Ref<Muscle> MuscleID::muscle() const {
    if (!puppet) return nullptr;
    const std::vector<Ref<Muscle>>& muscles = puppet->Muscles();
    return muscleIndex >= 0 && size_t(muscleIndex) < muscles.size() ? muscles[size_t(muscleIndex)] : nullptr;
}

}  // namespace qh
