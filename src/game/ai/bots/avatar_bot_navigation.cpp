#include "engine/navigation/nav_agent.h"
#include "game/ai/bots/avatar_bot.h"

namespace qh {

void AvatarBot::InitLocomotion() {
    Unbuilt();
}

bool AvatarBot::CheckNavAgent() {
    Unbuilt();
    return navAgent != nullptr;
}

void AvatarBot::ConfigurePathing(bool /*usesRootMotion*/, bool /*usesPathing*/) {
    Unbuilt();
}

Vec3 AvatarBot::SetPathDestination(Vec3 pos, bool /*force*/) {
    Unbuilt();
    return pos;
}

void AvatarBot::UpdateFollowing() {
    Unbuilt();
}

void AvatarBot::UpdateRoaming() {
    Unbuilt();
}

bool AvatarBot::FindNextRoamingTarget() {
    Unbuilt();
    return false;
}

void AvatarBot::CheckSectorGrid() {
    Unbuilt();
}

void AvatarBot::UpdateBotLocomotion() {
    Unbuilt();
}

void AvatarBot::UpdateFootsteps() {
    Unbuilt();
}

}  // namespace qh
