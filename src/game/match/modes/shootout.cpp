/*
 * Runs a round between two teams that ends once either side's kills reach the configured limit.
 * The red and blue kill totals in the shared mode data decide the end check, the outcome text and
 * the experience for a win. Activation passes the scan delay on to the target manager. When the
 * round is over, the local player's figures go to the metrics.
 */
#include "game/match/modes/shootout.h"

#include "engine/net/network.h"
#include "game/ai/bots/target_manager.h"
#include "game/app/game_manager.h"
#include "game/app/game_metrics.h"
#include "game/app/profile/player_profile.h"
#include "game/avatar/avatar_player.h"
#include "game/core/game_utils.h"
#include "game/match/game_mode_stats.h"
#include "game/match/game_variables_manager.h"

namespace qh {

void Shootout::Describe(Type<Shootout>& type) {
    QH_FIELDS(type.Base<GameMode>(), targetScanDelaySecs);
}

void Shootout::OnCreate() {
    currentType = GameModeType::Shootout;
    GameMode::OnCreate();
    allowFriendlyFire = false;
}

void Shootout::ActivateGameMode() {
    GameMode::ActivateGameMode();
    if (!targetManager) targetManager = &GameUtils::AddMissingComponent<TargetManager>(GetObject());
    // Copied on each activation, so a later change of the mode's own field does not reach the
    // manager by itself.
    targetManager->targetScanDelaySecs = targetScanDelaySecs;
}

bool Shootout::CheckEndRound() {
    if (!Network::IsMasterClient()) return false;
    const int killCount = GameVariablesManager::KillCount();
    // With a limit of 10, a score of 10 to 7 ends the round and 9 to 9 plays on. A total that
    // jumps past the limit ends it too.
    return Data().redTeamKills >= killCount || Data().blueTeamKills >= killCount;
}

bool Shootout::IsValidKill(Ref<AvatarBase> killer, Ref<AvatarBase> deadguy) {
    // A kill with no killer or no victim counts as valid; the null tests must come first, since
    // the team comparison reads both.
    return !killer || !deadguy || killer->CurrentTeam() != deadguy->CurrentTeam();
}

bool Shootout::CheckIfBotsRequired() {
    int missing = 0;
    int red = 0;
    int blue = 0;
    CountReadyHumanTeamMembers(missing, red, blue, false);
    // Bots are needed as soon as one side has no ready human: 3 red and 0 blue asks for them, 1
    // and 1 does not.
    return red == 0 || blue == 0;
}

std::string Shootout::GetOutcome() {
    if (Data().redTeamKills > Data().blueTeamKills) return "Bad Guys Win!";
    if (Data().blueTeamKills > Data().redTeamKills) return "Good Guys Win!";
    return "Stalemate";
}

void Shootout::OnRoundOver() {
    GameMode::OnRoundOver();
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    if (!local) return;
    // An avatar that is not ready still reports the outcome, with zero kills and deaths.
    const auto stats = IsAvatarReady(local) ? local->GetProps<GameModeStats>() : nullptr;
    GameMetrics::ShootoutOutcome(ElapsedTime(), stats ? stats->Kills() : 0, stats ? stats->TimesDied() : 0,
                                 local->CurrentTeam());
}

void Shootout::ApplyMatchXP() {
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    if (!local || !IsAvatarReady(local)) return;
    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    // The avatar's earned experience is its statistics' experience of the round.
    const auto stats = local->GetProps<GameModeStats>();

    // A win replaces this amount instead of adding to it, while the best rank adds to either. A
    // winner ranked first gets 150 + 100 = 250, a loser ranked first 75 + 100 = 175. A draw, or a
    // player on neither team, stays at 75.
    int xp = kTakingPartXP;
    const Team team = local->CurrentTeam();
    if (team == Team::Red || team == Team::Blue) {
        const int own = team == Team::Red ? Data().redTeamKills : Data().blueTeamKills;
        const int other = team == Team::Red ? Data().blueTeamKills : Data().redTeamKills;
        if (own > other) {
            xp = kWinXP;
            if (profile) profile->AddAchievementCount(Achievement::zqv_bulletproof, 1);
        }
    }
    if (CalcPlayerKillDeathRank(local) == 1) xp += kBestRankXP;
    KeepMatchXP(stats, xp, Leaderboard::zqv_shootout_kills);
}

}  // namespace qh
