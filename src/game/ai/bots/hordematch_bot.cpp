/*
 * Runs the base bot's creation first, then sets its own aiming and animation values over it.
 */
#include "game/ai/bots/hordematch_bot.h"

namespace qh {

void HordematchBot::Describe(Type<HordematchBot>& type) {
    type.Base<AvatarBot>();
}

void HordematchBot::OnCreate() {
    AvatarBot::OnCreate();
    // Squared, so 50 units.
    minAimingImprovementDistSquared = 2500.0f;
    animFrameTimeScale = 1.25f;
    aimSmoothSpeed = 30.0f;
}

}  // namespace qh
