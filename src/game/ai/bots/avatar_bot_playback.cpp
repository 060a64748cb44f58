#include "game/ai/bots/avatar_bot.h"

namespace qh {

void AvatarBot::SetDefaultDifficultySettings() {
    targetRandomAimingAmount = 1.0f;
}

bool AvatarBot::StartAttack() {
    Unbuilt();
    return false;
}

bool AvatarBot::StartReload() {
    Unbuilt();
    return false;
}

void AvatarBot::StartAnim(const AvatarRecording* /*recording*/) {
    Unbuilt();
}

Vec3 AvatarBot::GetTargetAimingOffset() {
    return Lerp(kZero, aimingOffset, Random::Value());
}

const AvatarRecording* AvatarBot::GetDefaultRecording(AnimType /*animPose*/, CoverState /*state*/, int& /*lastIndex*/) {
    Unbuilt();
    return nullptr;
}

const AvatarRecording* AvatarBot::GetCoverRecording(CoverState /*state*/) {
    Unbuilt();
    return nullptr;
}

const AvatarRecording* AvatarBot::GetReloadRecording(AnimType /*weaponReloadType*/, CoverState /*state*/) {
    Unbuilt();
    return nullptr;
}

const AvatarRecording* AvatarBot::GetGrabWeaponRecording() {
    Unbuilt();
    return nullptr;
}

const AvatarRecording* AvatarBot::GetAttackRecording(AnimType /*weaponAnimType*/, CoverState /*state*/) {
    Unbuilt();
    return nullptr;
}

void AvatarBot::ReprojectProxyAnchors(const AvatarFrame& /*frame*/) {
    Unbuilt();
}

float AvatarBot::CalculateNextFrame(FrameRate /*frameRate*/) const {
    Unbuilt();
    return 0.0f;
}

void AvatarBot::LogRecordingHistory(const AvatarRecording& /*recording*/) {
    Unbuilt();
}

void AvatarBot::UpdatePlayback() {
    Unbuilt();
}

}  // namespace qh
