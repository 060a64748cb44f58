/*
 * Picks a random death animation from the list for the side that a direction points to.
 */
#include "game/body/death_procedures.h"

#include "engine/base/math/random.h"

namespace qh {

void Death::Describe(Type<Death>& type) {
    QH_FIELDS(type, anim, blendPinWeightTime, blendMuscleWeightTime, blendMuscleWeightTarget);
}

void DeathProcedures::Describe(Type<DeathProcedures>& type) {
    QH_FIELDS(type, deathsBack, deathsForward, deathsLeft, deathsRight);
}

const Death* DeathProcedures::GetDeath(Vec3 localDirection) const {
    const auto pick = [](const std::vector<Death>& deaths) -> const Death* {
        return deaths.empty() ? nullptr : &deaths[size_t(Random::Index(deaths))];
    };
    // Tested first because atan2 of two zeros is 0, which would pick a forward death.
    if (localDirection == kZero) return deathsBack.empty() ? nullptr : &deathsBack.front();
    // Straight ahead is 0 and {1, 0, 0} is 90, to the right; 45 counts as right, -45 as left.
    const float angle = std::atan2(localDirection.x, localDirection.z) * kRadToDeg;
    if (std::abs(angle) < 45.0f) return pick(deathsForward);
    if (angle >= 45.0f && angle < 135.0f) return pick(deathsRight);
    if (angle > -135.0f && angle <= -45.0f) return pick(deathsLeft);
    return pick(deathsBack);
}

}  // namespace qh
