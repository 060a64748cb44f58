#include "game/ai/bots/target_manager.h"

#include "game/ai/bots/avatar_bot.h"
#include "game/match/game_mode.h"

namespace qh {

void TargetManager::Describe(Type<TargetManager>& type) {
    type.Field("targetScanDelaySecs", &TargetManager::targetScanDelaySecs);
}

void TargetManager::OnEnable() {
    Unbuilt();
}

void TargetManager::OnDisable() {
    Unbuilt();
}

void TargetManager::OnFrame() {
    Unbuilt();
}

void TargetManager::GameMode_OnRoundStarted(Ref<GameMode> /*gameMode*/) {
    Unbuilt();
}

void TargetManager::GameMode_OnRoundFinished(Ref<GameMode> /*gameMode*/) {
    currentGameMode = nullptr;
    roundStarted = false;
}

void TargetManager::GameMode_OnReadyPlayersChanged(Ref<GameMode> /*gameMode*/) {
    if (roundStarted) UpdateTargets();
}

void TargetManager::UpdateTargets() {
    Unbuilt();
}

void TargetManager::UpdateShootoutTargets() {
    Unbuilt();
}

void TargetManager::UpdateHordeTargets() {
    Unbuilt();
}

void TargetManager::UpdateHordeBotCoverState(AvatarBot& /*bot*/) {
    Unbuilt();
}

}  // namespace qh
