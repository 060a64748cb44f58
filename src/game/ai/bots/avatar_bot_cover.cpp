#include "game/ai/bots/avatar_bot.h"

namespace qh {

void AvatarBot::ChangeCoverState(CoverState /*nextState*/, bool /*immediately*/) {
    Unbuilt();
}

float AvatarBot::GetStandingHeight(CoverState /*cs*/) const {
    Unbuilt();
    return standingHeight;
}

AvatarBot::CoverState AvatarBot::GetValidCoverState(bool /*stayingInCover*/) {
    Unbuilt();
    return CoverState::Crouched;
}

AvatarBot::CoverState AvatarBot::MoveToAttackPosition() {
    Unbuilt();
    return CoverState::Crouched;
}

bool AvatarBot::MoveToDifferentCover() {
    Unbuilt();
    return false;
}

}  // namespace qh
