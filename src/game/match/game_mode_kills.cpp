#include "engine/base/unbuilt.h"
// Which damage counts, how a kill is counted on every client, respawn requests and advances, and what a match earns.

#include "engine/base/log.h"
#include "engine/net/network.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"
#include "game/avatar/avatar_player.h"
#include "game/core/online_types.h"
#include "game/flow/action_flow.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/game_variables_manager.h"
#include "game/match/score_counter_manager.h"
#include "game/match/spawn_manager.h"
#include "game/presentation/effects/fx_manager.h"

#pragma clang diagnostic ignored "-Wunused-parameter"
#pragma clang diagnostic ignored "-Wunused-function"

namespace qh {
namespace {

bool IsOwnedHere(const Ref<AvatarBase>& avatar) {
    return avatar && avatar->netView && avatar->netView->IsMine();
}

void AddAchievement(Achievement achievement) {
    if (const Ref<PlayerProfile> profile = GameManager::UserProfile()) profile->AddAchievementCount(achievement, 1);
}

std::string MasterName() {
    const Ref<NetPlayer> master = Network::Client().MasterClient();
    return master ? master->Nickname() : std::string();
}

}  // namespace

bool GameMode::IsValidDamage(Ref<AvatarBase> target, Ref<Damageable> attacker) {
    const Ref<AvatarBase> attackerAvatar = attacker.As<AvatarBase>();
    if (!theGameMode || !attackerAvatar) return true;
    const bool killRace = IsType(GameModeType::Deathmatch) || IsType(GameModeType::Shootout);
    if (RoundStarted() && killRace && ElapsedTime() < InvulnerabilityTime()) return false;
    if (theGameMode->allowFriendlyFire) return true;
    return target && target->CurrentTeam() != attackerAvatar->CurrentTeam();
}

bool GameMode::ValidKill(Ref<AvatarBase> killer, Ref<AvatarBase> deadguy) {
    return !theGameMode || theGameMode->IsValidKill(killer, deadguy);
}

bool GameMode::EnableShooting(bool enable, Ref<AvatarBase> shooter) {
    if (!theGameMode) return enable;
    Unbuilt();
    return enable;
}

bool GameMode::OnEnableShooting(bool enable, Ref<AvatarBase> /*shooter*/) {
    return MatchInProgress() && enable;
}

void GameMode::RegisterKill(Ref<Damageable> killer, Ref<Damageable> target, WeaponType killWeapon,
                            float scoreMultiplier) {
    Unbuilt();
}

void GameMode::OnRegisterKill(Ref<Damageable> killer, Ref<Damageable> target, WeaponType killWeapon,
                              float /*scoreMultiplier*/) {
    Unbuilt();
}

// Respawns.

void GameMode::RequestRespawn(Ref<AvatarBase> player) {
    Unbuilt();
}

void GameMode::DoRequestRespawn(Ref<AvatarBase> player) {
    Unbuilt();
}

void GameMode::OnRequestRespawn(int viewID, int teamIdx, int currentSpawnIdx) {
    Unbuilt();
}

void GameMode::OnStartLocalAvatarRespawn(int viewID) {
    Unbuilt();
}

void GameMode::RequestRespawnAfterDelay(Ref<AvatarBase> player) {
    if (player) SendMessage(To::Master, int(NetworkMsg::RequestRespawnAfterDelay), player->ViewID());
}

void GameMode::OnRequestRespawnAfterDelay(int viewID) {
    Unbuilt();
}

void GameMode::RequestAdvance(Ref<AvatarBase> player, SpawnDirection direction) {
    Unbuilt();
}

void GameMode::OnRequestAdvance(int viewID, int direction, int currentSpawnIdx) {
    Unbuilt();
}

void GameMode::OnStartLocalAvatarAdvance(int viewID, SpawnDirection /*direction*/, float /*delaySecs*/) {
    Unbuilt();
}

void GameMode::RequestTeamAdvance(Team team, SpawnDirection direction, float delaySecs) {
    Unbuilt();
}

void GameMode::StartRespawnFX(Ref<AvatarBase> avatar, bool /*respawn*/) {
    Unbuilt();
}

Ref<AvatarBase> GameMode::GetNearMissTarget(Ref<Damageable> attacker, Vec3 bulletVector) {
    Unbuilt();
    return {};
}

// Round results.

void GameMode::ApplyMatchXP() {
    Unbuilt();
}

bool GameMode::AreAnyPlayersAlive() {
    Unbuilt();
    return false;
}

bool GameMode::AreAnyAvatarsAlive() {
    Unbuilt();
    return false;
}

int GameMode::CalcPlayerKillDeathRank(Ref<AvatarBase> player) {
    Unbuilt();
    return 0;
}

}  // namespace qh
