/*
 * Ends the round on the kills of one avatar and lets the master client hold the ready list at its
 * cap with bots. CheckTeamBalance passes on only an overfull list; ValidateTeams does the work,
 * either collecting bots to despawn or spawning the shortfall. Once the round is over, the local
 * avatar's kills and deaths are reported, and ApplyMatchXP turns its rank into experience.
 */
#include "game/match/modes/deathmatch.h"

#include "engine/net/network.h"
#include "game/app/game_manager.h"
#include "game/app/game_metrics.h"
#include "game/app/profile/player_profile.h"
#include "game/avatar/avatar_player.h"
#include "game/core/game_utils.h"
#include "game/match/game_mode_stats.h"
#include "game/match/game_variables_manager.h"

namespace qh {

void Deathmatch::Describe(Type<Deathmatch>& type) {
    type.Base<GameMode>();
}

void Deathmatch::OnCreate() {
    currentType = GameModeType::Deathmatch;
    GameMode::OnCreate();
}

bool Deathmatch::CheckEndRound() {
    if (!Network::IsMasterClient()) return false;
    // The best single avatar of this round, never a sum over several.
    return TotalKills() >= GameVariablesManager::KillCount();
}

bool Deathmatch::CheckIfBotsRequired() {
    return NumReadyHumanPlayers() < 2;
}

void Deathmatch::CheckTeamBalance() {
    if (!Network::IsMasterClient() || !Network::InRoom() || !allowBots) return;
    if (Data().readyPlayers.Count() > maxTotalAvatars) ValidateTeams();
}

void Deathmatch::ValidateTeams() {
    if (!Network::IsMasterClient() || !Network::InRoom()) return;
    FastList<Ref<AvatarBase>>& ready = Data().readyPlayers;
    ready.RemoveNulls();

    const auto despawnCollected = [&] {
        // The loop walks a copy, so it stays valid whatever DespawnBot does to botsToRemove.
        const FastList<Ref<AvatarBase>> leaving = botsToRemove;
        for (const Ref<AvatarBase>& bot : leaving) DespawnBot(bot);
        ready.RemoveNulls();
    };

    if (!allowBots) {
        botsToRemove.Clear();
        for (const Ref<AvatarBase>& avatar : ready) {
            if (avatar && avatar->IsBot()) botsToRemove.Add(avatar);
        }
        despawnCollected();
        return;
    }

    if (ready.Count() > maxTotalAvatars) {
        botsToRemove.Clear();
        for (const Ref<AvatarBase>& avatar : ready) {
            // The ready list does not shrink until the despawn below, so the bots collected so far
            // are subtracted: with a cap of 8 and 10 ready, it stops at two bots. If humans alone
            // exceed the cap, the loop runs out and the error is logged.
            if (ready.Count() - botsToRemove.Count() == maxTotalAvatars) break;
            if (avatar && avatar->IsBot()) botsToRemove.Add(avatar);
        }
        despawnCollected();
        if (ready.Count() > maxTotalAvatars) Log::Error("[Deathmatch] Too many ready players");
        return;
    }

    // Pending bots count as present, or a second call before they arrive would order them again. A
    // cap of 8 with 3 ready and 2 pending leaves 3 to spawn.
    const int shortfall = maxTotalAvatars - ready.Count() - PendingBots();
    if (shortfall <= 0 || botPrefabs.empty()) return;
    lastUsedBotIdx = Random::Range(0, static_cast<int>(botPrefabs.size()));
    for (int i = 0; i < shortfall; ++i) {
        lastUsedBotIdx = GameUtils::GetSequentialPrefab(botPrefabs, lastUsedBotIdx);
        if (!SpawnBot(botPrefabs[size_t(lastUsedBotIdx)], Team::Blue)) Log::Error("[Deathmatch] Failed to spawn bot");
    }
}

void Deathmatch::OnRoundOver() {
    GameMode::OnRoundOver();
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    if (!local) return;
    // An avatar that is not ready is still reported, with zero kills and deaths.
    const auto stats = IsAvatarReady(local) ? local->GetProps<GameModeStats>() : nullptr;
    GameMetrics::DeathmatchOutcome(ElapsedTime(), stats ? stats->Kills() : 0, stats ? stats->TimesDied() : 0);
}

void Deathmatch::ApplyMatchXP() {
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    if (!local || !IsAvatarReady(local)) return;
    // The avatar's earned experience is its statistics' experience of the round.
    const auto stats = local->GetProps<GameModeStats>();
    int xp = kTakingPartXP;
    const int rank = CalcPlayerKillDeathRank(local);
    // The range check also guards the array index. Rank 1 earns 75 + 250 = 325, rank 3 earns 125,
    // and rank 4 keeps the 75.
    if (rank >= 1 && rank <= 3) xp += kRankXP[rank - 1];
    KeepMatchXP(stats, xp, Leaderboard::zqv_deathmatch_kills);
}

}  // namespace qh
