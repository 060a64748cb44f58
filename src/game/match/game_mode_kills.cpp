// Which damage counts, how a kill is counted on every client, respawn requests
// and advances, and what a match earns.

#include "engine/base/text/log.h"
#include "engine/net/network.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"
#include "game/avatar/avatar_player.h"
#include "game/core/types/online_types.h"
#include "game/flow/action_flow.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/game_variables_manager.h"
#include "game/match/score/score_counter_manager.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/ui/hud/ui_kill_notification.h"

namespace qh {
namespace {

// A null avatar, or one without a network view, counts as not owned, so callers can pass the
// result of a failed cast without checking it first.
bool IsOwnedHere(const Ref<AvatarBase>& avatar) {
    return avatar && avatar->netView && avatar->netView->IsMine();
}

// Does nothing when no user profile is available, so the callers need no check of their own.
void AddAchievement(Achievement achievement) {
    if (const Ref<PlayerProfile> profile = GameManager::UserProfile()) profile->AddAchievementCount(achievement, 1);
}

// Gives an empty name when there is no master at the moment; it serves the error logs of the two
// request handlers below.
std::string MasterName() {
    const Ref<NetPlayer> master = Network::Client().MasterClient();
    return master ? master->Nickname() : std::string();
}

// A direction reaches the master as a plain int, so it is checked here before it is cast. The
// check relies on Forward being the lowest and Back the highest of the directions that may be
// asked for; one added outside that range would be refused by OnRequestAdvance.
bool IsKnownDirection(int direction) {
    return direction >= int(SpawnDirection::Forward) && direction <= int(SpawnDirection::Back);
}

}  // namespace

// The order of the checks sets their priority. Without a mode, or when the attacker is no avatar,
// damage counts whatever the teams are. The protected time at the start of a round comes before
// friendly fire, so allowing friendly fire doesn't lift it.
bool GameMode::IsValidDamage(Ref<AvatarBase> target, Ref<Damageable> attacker) {
    const Ref<AvatarBase> attackerAvatar = attacker.As<AvatarBase>();
    if (!theGameMode || !attackerAvatar) return true;
    const bool killRace = IsType(GameModeType::Deathmatch) || IsType(GameModeType::Shootout);
    // The comparison is strict: with a protected time of 3 seconds, a hit at 2.9 is refused and
    // one at exactly 3 goes on to the team check.
    if (RoundStarted() && killRace && ElapsedTime() < InvulnerabilityTime()) return false;
    if (theGameMode->allowFriendlyFire) return true;
    // Damage an avatar does to itself fails here too, since both sides are on the same team; it
    // counts only through one of the earlier returns. A null target is refused.
    return target && target->CurrentTeam() != attackerAvatar->CurrentTeam();
}

// Without an active mode there is no rule to ask, so each kill is valid.
bool GameMode::ValidKill(Ref<AvatarBase> killer, Ref<AvatarBase> deadguy) {
    return !theGameMode || theGameMode->IsValidKill(killer, deadguy);
}

// A shooter who isn't ready gets false whatever was asked for. A null shooter isn't turned away
// but left to the mode's own rule.
bool GameMode::EnableShooting(bool enable, Ref<AvatarBase> shooter) {
    if (!theGameMode) return enable;
    if (!shooter || shooter->IsReadyPlayer()) return theGameMode->OnEnableShooting(enable, shooter);
    return false;
}

// Turning shooting off is granted at any time; turning it on only while the match is in progress.
bool GameMode::OnEnableShooting(bool enable, Ref<AvatarBase> /*shooter*/) {
    return MatchInProgress() && enable;
}

// Statistics are written only by the client that owns the avatar: the killer's owner adds the kill
// and the target's owner adds the death. As this runs on every client, writing them elsewhere too
// would count one kill several times. The counts of the teams and the round are kept by
// OnRegisterKill on each client.
void GameMode::RegisterKill(Ref<Damageable> killer, Ref<Damageable> target, WeaponType killWeapon,
                            float scoreMultiplier) {
    const Ref<AvatarBase> killerAvatar = killer.As<AvatarBase>();
    const Ref<AvatarBase> targetAvatar = target.As<AvatarBase>();
    // A self-kill adds no kill here, yet it still adds a death below.
    if (killerAvatar && killerAvatar != targetAvatar && IsOwnedHere(killerAvatar)) {
        if (const auto stats = killerAvatar->GetProps<GameModeStats>()) stats->SetKills(stats->Kills() + 1);
    }
    if (IsOwnedHere(targetAvatar)) {
        if (const auto stats = targetAvatar->GetProps<GameModeStats>()) stats->SetTimesDied(stats->TimesDied() + 1);
    }
    OnRegisterKill(killer, target, killWeapon, scoreMultiplier);
    // The killer may be null here, when something other than an avatar did the killing; only the
    // target has to be an avatar.
    if (targetAvatar) UIKillNotification::AddKillNotification(killerAvatar, killWeapon, targetAvatar);
}

// Works in two parts: the counts for the round are updated on every client, then achievements, XP
// and score go to the killer on its owner's client alone. A killer that is no avatar changes
// neither.
void GameMode::OnRegisterKill(Ref<Damageable> killer, Ref<Damageable> target, WeaponType killWeapon,
                              float /*scoreMultiplier*/) {
    const Ref<AvatarBase> killerAvatar = killer.As<AvatarBase>();
    if (!killerAvatar) return;

    // Once the round is over, the team kills, the round kills and the published totals stay as
    // they are.
    if (data->serverState != ServerState::RoundOver) {
        if (killerAvatar->CurrentTeam() == Team::Red) ++data->redTeamKills;
        if (killerAvatar->CurrentTeam() == Team::Blue) ++data->blueTeamKills;
        // Every client registers every kill, so each knows the round's kills at
        // once, not when the killer's owner next sends its statistics; a self-kill
        // scores for the team but is no kill of the avatar's own.
        if (data->countingRoundKills && data->serverState == ServerState::RoundStarted) {
            // The first kill of an avatar creates its entry at zero before adding one, so avatars
            // without an entry have no kills counted here.
            if (killerAvatar != target) ++data->roundKills[killerAvatar->ViewID()];
            // Here the total is the highest count of a single avatar, not a sum. With one avatar
            // at 5 and another going from 3 to 4, it stays 5. Taking the maximum also keeps it
            // from falling.
            data->totalKills = std::max(data->totalKills, data->HighestRoundKills());
        }
        GameVariablesManager::SetRedTeamKills(data->redTeamKills);
        GameVariablesManager::SetBlueTeamKills(data->blueTeamKills);
        GameVariablesManager::SetTotalKills(data->totalKills);
    }

    // From here on only the killer's owner continues, so that each reward is given once. Horde and
    // Survival give none of these rewards.
    if (!IsOwnedHere(killerAvatar) || IsType(GameModeType::Horde) || IsType(GameModeType::Survival)) return;
    const auto stats = killerAvatar->GetProps<GameModeStats>();
    if (!stats) return;
    AddAchievement(Achievement::zqv_maverick);
    if (killWeapon == WeaponType::RifleHeadshot || killWeapon == WeaponType::MonsterHeadshot) {
        AddAchievement(Achievement::zqv_deadeye);
        // This comes on top of the XP for the mode below: a headshot earns 10 + 10 = 20 XP in
        // Deathmatch and 10 + 30 = 40 in QuickDraw.
        stats->SetXPForLevel(stats->XPForLevel() + 10);
        if (killWeapon == WeaponType::RifleHeadshot) AddAchievement(Achievement::zqv_marksman);
    } else if (killWeapon == WeaponType::Hellfire || killWeapon == WeaponType::LightGun) {
        AddAchievement(Achievement::zqv_gunslinger);
    } else if (killWeapon == WeaponType::LongShot) {
        AddAchievement(Achievement::zqv_marksman);
    } else if (killWeapon == WeaponType::Dynamite) {
        AddAchievement(Achievement::zqv_explosive);
    }

    // Modes that aren't listed give no XP for the kill itself, so there a headshot's 10 XP is all
    // that is earned.
    switch (currentType) {
        case GameModeType::Shootout:
        case GameModeType::Robbery:
        case GameModeType::Deathmatch: stats->SetXPForLevel(stats->XPForLevel() + 10); break;
        case GameModeType::QuickDraw:
            stats->SetXPForLevel(stats->XPForLevel() + 30);
            stats->SetScore(stats->Score() + 100);
            break;
        default: break;
    }
}

// Respawns.

void GameMode::RequestRespawn(Ref<AvatarBase> player) {
    if (!player) return;
    // With a mode the master decides: DoRequestRespawn sends the request, OnRequestRespawn picks
    // the position on the master, and OnStartLocalAvatarRespawn then starts the respawn on the
    // avatar's owner.
    if (theGameMode) return theGameMode->DoRequestRespawn(player);
    // Without a mode there is no master to ask, so the position is requested directly. That has to
    // come before StartRespawn, which begins the respawn itself.
    SpawnManager::RequestRespawnPosition(player->ViewID(), player->CurrentTeam(), SpawnGroup::Undefined, "", false);
    player->StartRespawn();
}

// A message carries plain ints only, so the avatar travels as its view ID and the team as a
// number; the handler turns them back.
void GameMode::DoRequestRespawn(Ref<AvatarBase> player) {
    if (!player) return;
    SendMessage(To::Master, int(NetworkMsg::RequestRespawn), player->ViewID(), int(player->CurrentTeam()),
                player->SpawnIndex());
}

// Runs on the master and picks the position before it tells the owner to start, so that the avatar
// doesn't begin its respawn ahead of the choice.
void GameMode::OnRequestRespawn(int viewID, int teamIdx, int currentSpawnIdx) {
    if (!Network::IsMasterClient()) {
        Log::Error(
            "[GameMode] *** ERROR *** Non-master client received "
            "OnRequestRespawn.. masterClient = {}",
            MasterName());
        return;
    }
    // The team comes from the message as an int and is checked before the cast; this relies on
    // Undefined being the lowest and Red the highest team.
    if (teamIdx < int(Team::Undefined) || teamIdx > int(Team::Red)) return;
    switch (GetCurrentRespawnMode()) {
        // While respawns are on hold the request is dropped without an answer and isn't kept for
        // later.
        case RespawnMode::Hold: return;
        case RespawnMode::Normal:
            SpawnManager::RequestRespawnPosition(viewID, Team(teamIdx), data->currentSpawnGroup, "", false);
            break;
        // A connected respawn starts from the avatar's current spawn index; the team and the
        // current spawn group play no part.
        case RespawnMode::ConnectedRespawn:
            SpawnManager::RequestConnectedRespawnPosition(viewID, SpawnDirection::Respawn, currentSpawnIdx, false);
            break;
    }
    const Ref<NetView> view = NetView::Find(viewID);
    SendMessage(view ? view->Owner() : nullptr, int(NetworkMsg::StartLocalAvatarRespawn), viewID);
}

void GameMode::OnStartLocalAvatarRespawn(int viewID) {
    const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(viewID);
    if (!avatar) return;
    // The flow belongs to the local player's own avatar; other avatars that are told to respawn
    // here do so without it.
    if (avatar->IsLocalPlayer()) RunFlow(startRespawnActions, false);
    avatar->StartRespawn();
}

// The message leaves at once; neither this method nor its handler waits.
void GameMode::RequestRespawnAfterDelay(Ref<AvatarBase> player) {
    if (player) SendMessage(To::Master, int(NetworkMsg::RequestRespawnAfterDelay), player->ViewID());
}

// Clients that aren't the master ignore the request without logging. AllowRespawn is told whether
// the avatar is a bot, so a mode can hold bots and players to different rules.
void GameMode::OnRequestRespawnAfterDelay(int viewID) {
    if (!Network::IsMasterClient() || GetCurrentRespawnMode() == RespawnMode::Hold) return;
    const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(viewID);
    if (avatar && AllowRespawn(avatar->IsBot())) avatar->DoRespawn();
}

// Takes the same two ways as RequestRespawn: directly without a mode, or through the master and
// OnRequestAdvance with one.
void GameMode::RequestAdvance(Ref<AvatarBase> player, SpawnDirection direction) {
    if (!player) return;
    if (!theGameMode) {
        SpawnManager::RequestConnectedRespawnPosition(player->ViewID(), direction, player->SpawnIndex(), false);
        player->OnForcedRespawn(true, 0.0f);
        return;
    }
    theGameMode->SendMessage(To::Master, int(NetworkMsg::RequestAdvance), player->ViewID(), int(direction),
                             player->SpawnIndex());
}

void GameMode::OnRequestAdvance(int viewID, int direction, int currentSpawnIdx) {
    if (!Network::IsMasterClient()) {
        Log::Error(
            "[GameMode] *** ERROR *** Non-master client received "
            "OnRequestAdvance.. masterClient = {}",
            MasterName());
        return;
    }
    // Must come before the cast to SpawnDirection below, as the value arrives unchecked in the
    // message.
    if (!IsKnownDirection(direction)) return;
    switch (GetCurrentRespawnMode()) {
        case RespawnMode::Hold: return;
        case RespawnMode::Normal:
            Log::Error(
                "[GameMode] RequestAdvance doesn't support normal respawns!  "
                "Ignoring...");
            return;
        case RespawnMode::ConnectedRespawn: break;
    }
    SpawnManager::RequestConnectedRespawnPosition(viewID, SpawnDirection(direction), currentSpawnIdx, false);
    const Ref<NetView> view = NetView::Find(viewID);
    // The direction goes first and the view ID second, the reverse of the request.
    // OnGameModeMessage reads them in this order, so both places have to change together.
    SendMessage(view ? view->Owner() : nullptr, int(NetworkMsg::StartLocalAvatarAdvance), direction, viewID, 0);
}

// The master has already used the direction to request the position, so only the forced respawn is
// left to do here.
void GameMode::OnStartLocalAvatarAdvance(int viewID, SpawnDirection /*direction*/, float /*delaySecs*/) {
    if (const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(viewID)) avatar->OnForcedRespawn(true, 0.0f);
}

void GameMode::RequestTeamAdvance(Team team, SpawnDirection direction, float delaySecs) {
    if (!theGameMode) {
        Log::Error("[GameMode] Error - requesting team advance without a game mode!");
        return;
    }
    if (!Network::IsMasterClient()) return;
    // The loop walks a copy, so that avatars entering or leaving the shared list while others
    // advance don't disturb it.
    const FastList<Ref<AvatarBase>> avatars = AvatarBase::allAvatars;
    for (const Ref<AvatarBase>& avatar : avatars) {
        if (avatar && avatar->CurrentTeam() == team) avatar->AdvanceToSpawnPoint(direction, delaySecs, false, true);
    }
}

// A spawn point that hides its avatar suppresses everything: effect, sound and dissolve.
void GameMode::StartRespawnFX(Ref<AvatarBase> avatar, bool /*respawn*/) {
    if (!theGameMode || !avatar) return;
    const Ref<SpawnPoint> spawnPoint = avatar->GetSpawnPoint();
    if (spawnPoint && spawnPoint->IsAvatarHidden()) return;
    // Any team other than Red gets the blue look, Undefined included.
    const bool red = avatar->CurrentTeam() == Team::Red;
    const Ref<GameManager> game = GameManager::Instance();
    const bool colocation = game && game->EnableColocation;
    // Outside a started round only player avatars show the spawn effect, and only without
    // colocation; during a round all avatars do. The sound is kept to the round, while the
    // dissolve below runs in either case.
    if ((avatar->IsPlayerType() && !colocation) || RoundStarted()) {
        const Ref<Object> effect = red ? theGameMode->redTeamSpawnFxPrefab : theGameMode->blueTeamSpawnFxPrefab;
        FXManager::StartFX(effect, avatar->Position(), avatar->SpawnRotation(), nullptr, 3.5f);
        if (RoundStarted()) theGameMode->respawnSound.PlayAt(avatar->Position());
    }
    avatar->StartDissolveFX(red ? theGameMode->redTeamDissolveColor : theGameMode->blueTeamDissolveColor);
}

// Looks through the local player's team and returns the first avatar that fits, in list order, not
// the nearest one.
Ref<AvatarBase> GameMode::GetNearMissTarget(Ref<Damageable> attacker, Vec3 bulletVector) {
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    if (!theGameMode || !theGameMode->checkNearMisses || !attacker || !local) return nullptr;
    const Vec2 window = theGameMode->nearMissTolerance;
    for (const Ref<AvatarBase>& avatar : local->MyTeam()) {
        if (!avatar || avatar == attacker) continue;
        // The dot product is the cosine of the angle between the shot and the line to the avatar,
        // provided that bulletVector has unit length; it isn't normalized here. With a window of
        // 0.95 to 0.99, an avatar at 0.97 is a near miss, while one dead ahead at 1.0 is not.
        const float dot = Dot(Normalized(avatar->Position() - attacker->Position()), bulletVector);
        if (dot >= window.x && dot <= window.y) return avatar;
    }
    return nullptr;
}

// Round results.

void GameMode::ApplyMatchXP() {
    if (currentType == GameModeType::QuickDraw) {
        AddAchievement(Achievement::zqv_duelist);
    } else if (currentType == GameModeType::TargetPractice) {
        const int score = ScoreCounterManager::CurrentScore();
        if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) {
            if (const auto stats = local->GetProps<GameModeStats>()) {
                // A twentieth of the score, rounded up: a score of 101 gives 5.05 and so 6 XP.
                stats->SetXPForLevel(stats->XPForLevel() + CeilToInt(float(score) * 0.05f));
            }
        }
        if (const Ref<PlayerProfile> profile = GameManager::UserProfile()) {
            profile->AddAchievementCount(Achievement::zqv_bullseye, score);
        }
    }
}

// Bots don't count, so this is false when only bots are left alive, and also when nobody is ready.
bool GameMode::AreAnyPlayersAlive() {
    return std::ranges::any_of(data->readyPlayers.Items(), [](const Ref<AvatarBase>& avatar) {
        return avatar && !avatar->IsBot() && avatar->IsAlive();
    });
}

bool GameMode::AreAnyAvatarsAlive() {
    return std::ranges::any_of(data->readyPlayers.Items(),
                               [](const Ref<AvatarBase>& avatar) { return avatar && avatar->IsAlive(); });
}

// Ranks by kills, then by fewer deaths, with 1 as the best; -1 means no rank. A player with 5
// kills and 2 deaths, against others at 7/9, 5/1 and 5/2, has two ahead and is third. Equal
// records share a rank.
int GameMode::CalcPlayerKillDeathRank(Ref<AvatarBase> player) {
    if (!IsAvatarReady(player)) return -1;
    const auto mine = player->GetProps<GameModeStats>();
    if (!mine || (mine->Kills() == 0 && mine->TimesDied() == 0)) return -1;
    int rank = 1;
    for (const Ref<AvatarBase>& other : data->readyPlayers) {
        if (!other || other == player) continue;
        const auto theirs = other->GetProps<GameModeStats>();
        // Avatars that have neither killed nor died are left out. Otherwise one at 0/0 would be
        // ranked ahead of a player at 0/1 for having fewer deaths.
        if (!theirs || (theirs->Kills() == 0 && theirs->TimesDied() == 0)) continue;
        const bool ahead = theirs->Kills() > mine->Kills() ||
                           (theirs->Kills() == mine->Kills() && theirs->TimesDied() < mine->TimesDied());
        if (ahead) ++rank;
    }
    return rank;
}

// The match's XP is added to the statistics first, so the board receives the whole sum: 40 XP
// earned from kills and an xp of 50 add 90. The game state is saved last, after both boards have
// changed.
void GameMode::KeepMatchXP(const std::shared_ptr<GameModeStats>& stats, int xp, Leaderboard killsBoard) {
    if (stats) stats->SetXPForLevel(stats->XPForLevel() + xp);
    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    if (!profile) return;
    // The board is raised by what was earned, and the new total that comes back is what gets
    // saved.
    const auto add = [&](Leaderboard board, int earned) {
        profile->SaveLeaderboardScore(board, profile->IncrementLeaderboardScore(board, earned));
    };
    add(Leaderboard::zqv_xp, stats ? stats->XPForLevel() : 0);
    add(killsBoard, stats ? stats->Kills() : 0);
    if (const Ref<GameManager> gameManager = GameManager::Instance()) gameManager->SaveGameState();
}

}  // namespace qh
