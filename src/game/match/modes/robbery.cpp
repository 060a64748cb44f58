/*
 * Runs a match between a red and a blue side who win zones by reaching a quota of kills, until a
 * final battle at the jail or the goal decides it. Clients count the kills, but the master's count
 * triggers the messages, and OnGameModeMessage turns those into a won zone, a battle or an ending.
 * Winning a zone sets advancePending, which stops shooting, counting and respawns until
 * OnAdvanceFinished clears it. finalBattle guards the order of the last phase, and the endings and
 * the stalemate meet in OnRoundOver, which awards the experience once per round.
 */
#include "game/match/modes/robbery.h"

#include "engine/base/text/log.h"
#include "engine/base/text/text.h"
#include "engine/graph/blackboard.h"
#include "engine/net/network.h"
#include "game/app/game_manager.h"
#include "game/app/game_metrics.h"
#include "game/app/profile/player_profile.h"
#include "game/app/profile/xp.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/match/game_variables_manager.h"
#include "game/match/spawning/spawn_point.h"

namespace qh {
namespace {

// The level's flows read the blackboard by these names, so a rename here has to be made in the
// level too.
constexpr std::string_view kRedZones = "RedTeamZonesSecured";
constexpr std::string_view kBlueZones = "BlueTeamZonesSecured";
constexpr std::string_view kRedBonus = "RedTeamBonus";
constexpr std::string_view kBlueBonus = "BlueTeamBonus";

bool IsRobberyMsg(int msg) {
    return IsEnumMember(Robbery::RobberyMsg(msg));
}

/// The experience of the local player's side for an outcome: blue, red, and a player without a side.
struct OutcomeAward {
    // AwardFor fills these by position, so the order of blue, red and none must not change.
    int blue;
    int red;
    int none;
};

OutcomeAward AwardFor(Robbery::RobberyOutcome outcome) {
    using enum Robbery::RobberyOutcome;
    // The place of the battle decides which side wins, and the result decides by how much. Both
    // jail endings pay blue, little for an escape and big for a capture; both goal endings pay
    // red, big for an unlocked safe and little for one that blew up.
    switch (outcome) {
        case BadGuysEscaped: return {XP::RobberyWinLittle, XP::RobberyLoss, XP::RobberyLoss};
        case BadGuysCaptured: return {XP::RobberyWinBig, XP::RobberyLoss, XP::RobberyLoss};
        case SafeUnlocked: return {XP::RobberyLoss, XP::RobberyWinBig, XP::RobberyLoss};
        case SafeBlewUp: return {XP::RobberyLoss, XP::RobberyWinLittle, XP::RobberyLoss};
        case Stalemate: break;
    }
    return {XP::RobberyStalemate, XP::RobberyStalemate, XP::RobberyStalemate};
}

}  // namespace

void Robbery::ZoneActions::Describe(Type<ZoneActions>& type) {
    QH_FIELDS(type, zoneId, actions, repeatable, activated);
}

void Robbery::Describe(Type<Robbery>& type) {
    QH_FIELDS(type.Base<GameMode>(), redTeamAdvanceActions, blueTeamAdvanceActions, jailBattleStarted,
              goalBattleStarted, jailEscaped, jailCaptured, goalFailure, goalSuccess, stalemate, zoneActionList,
              bonusPerZoneAdvance, jailZoneId, goalZoneId, killsPerZone, disabledRedTeam, disabledBlueTeam);
    QH_METHODS(type, OnStalemate, OnAdvanceFinished);
}

// Set-up.

void Robbery::OnCreate() {
    currentType = GameModeType::Robbery;
    GameMode::OnCreate();
    // A missing flow is logged but does not stop the mode, because RunFlow skips it.
    if (!redTeamAdvanceActions) Log::Error("[Robbery] Missing redTeamAdvanceActions");
    if (!blueTeamAdvanceActions) Log::Error("[Robbery] Missing blueTeamAdvanceActions");
    respawnMode = RespawnMode::ConnectedRespawn;
    bb = GetComponent<Blackboard>();
    if (!bb) {
        Log::Error("[Robbery] Could not find global blackboard! Disabling the Robbery component");
        SetEnabled(false);
    }
}

void Robbery::OnStart() {
    GameMode::OnStart();
    // Replaces whatever quota the level had set, and comes before the reset because ResetCounters
    // passes the quota on to its listeners.
    killsPerZone = GameVariablesManager::KillsPerArea();
    ResetCounters();
}

void Robbery::ResetGameMode() {
    GameMode::ResetGameMode();
    // The base's reset is the start of every round; this mode's rule and its last round's ending go with it.
    respawnMode = RespawnMode::ConnectedRespawn;
    finalBattle = FinalBattle::NotStarted;
    outcome.clear();
    outcomeId = RobberyOutcome::Stalemate;
    advancePending = false;
    roundOverHandled = false;
}

// The counters on the blackboard, which the level's flows read.

int Robbery::Counter(std::string_view name) const {
    // Without a blackboard every counter reads 0 and SetCounter drops what is written, so the
    // callers need no check.
    return bb ? bb->GetValue<int>(name) : 0;
}

void Robbery::SetCounter(std::string_view name, int value) {
    if (bb) bb->SetValue<int>(name, value);
}

int Robbery::RedTeamZonesSecured() const {
    return Counter(kRedZones);
}
void Robbery::SetRedTeamZonesSecured(int value) {
    SetCounter(kRedZones, value);
}
int Robbery::BlueTeamZonesSecured() const {
    return Counter(kBlueZones);
}
void Robbery::SetBlueTeamZonesSecured(int value) {
    SetCounter(kBlueZones, value);
}
int Robbery::RedTeamBonus() const {
    return Counter(kRedBonus);
}
void Robbery::SetRedTeamBonus(int value) {
    SetCounter(kRedBonus, value);
}
int Robbery::BlueTeamBonus() const {
    return Counter(kBlueBonus);
}
void Robbery::SetBlueTeamBonus(int value) {
    SetCounter(kBlueBonus, value);
}

int Robbery::RedLivesRemaining() {
    const Ref<Robbery> robbery = Get<Robbery>();
    // A side's lives are the quota less the other side's kills: with a quota of 10 and 3 blue
    // kills, red has 7 left.
    return robbery ? robbery->killsPerZone - robbery->Data().blueTeamKills : 0;
}

int Robbery::BlueLivesRemaining() {
    const Ref<Robbery> robbery = Get<Robbery>();
    return robbery ? robbery->killsPerZone - robbery->Data().redTeamKills : 0;
}

void Robbery::ResetCounters() {
    Data().redTeamKills = 0;
    Data().blueTeamKills = 0;
    // Clearing this along with the kills reopens shooting, respawns and kill counting for the next
    // zone.
    advancePending = false;
    OnResetCounters.Raise(killsPerZone);
}

// Has to run after each won zone. Until it does, the advancePending set by OnZoneWon keeps the
// match at a standstill.
void Robbery::OnAdvanceFinished() {
    ResetCounters();
}

// Messages.

void Robbery::AdvanceGameMode(RobberyMsg msg, int parm0, int parm1, int parm2) {
    // Nothing is sent before the mode is valid; the message is logged by name and lost, not
    // queued.
    if (!IsValid()) {
        Log::Error("[GameMode] ERROR - sending message {} before GameMode is initialized!", EnumName(msg));
        return;
    }
    GameMode::AdvanceGameMode(int(msg), parm0, parm1, parm2);
}

bool Robbery::OnGameModeMessage(int msg, int parm0, int parm1, int parm2) {
    if (GameMode::OnGameModeMessage(msg, parm0, parm1, parm2)) return true;
    if (!IsRobberyMsg(msg)) {
        Log::Error("[Robbery] ERROR - unhandled game mode message = {}", msg);
        return false;
    }
    // The conversion comes after the membership check, so the switch sees declared codes only.
    const RobberyMsg code = RobberyMsg(msg);
    // Every Robbery message is the master's word: its own decisions, and the level's, whose nodes send only there.
    if (!SentByMaster(EnumName(code))) return true;
    Log::Info("[Robbery] Rec'd message: {} {} {} {}", EnumName(code), parm0, parm1, parm2);
    switch (code) {
        case RobberyMsg::AdvanceRedTeam: OnZoneWon(Team::Red); break;
        case RobberyMsg::AdvanceBlueTeam: OnZoneWon(Team::Blue); break;
        case RobberyMsg::FinalBattleStarted:
            // The parameter comes over the network, and only the two real battles are accepted.
            // Any other value, such as the one for Completed, would block the endings.
            if (parm0 == int(FinalBattle::Jail) || parm0 == int(FinalBattle::Goal))
                OnFinalBattleStarted(FinalBattle(parm0));
            break;
        case RobberyMsg::FinalBattleTimerFinished: OnFinalBattleTimerFinished(); break;
        case RobberyMsg::SafeUnlockSuccess:
            // Both goal endings pass no flow, so OnEnding starts none for them.
            OnEnding(FinalBattle::Goal, RobberyOutcome::SafeUnlocked, "Bad Guys Win!", nullptr);
            break;
        case RobberyMsg::BadGuysEscaped:
            OnEnding(FinalBattle::Jail, RobberyOutcome::BadGuysEscaped, "Bad Guys Escaped!", jailEscaped);
            break;
        case RobberyMsg::BadGuysCaptured:
            OnEnding(FinalBattle::Jail, RobberyOutcome::BadGuysCaptured, "Bad Guys Captured!", jailCaptured);
            break;
        case RobberyMsg::SafeUnlockFailure:
            OnEnding(FinalBattle::Goal, RobberyOutcome::SafeBlewUp, "Bad Guys Caught!", nullptr);
            break;
        case RobberyMsg::StartZoneActions:
            // The index is a position in the master's list, so the list needs the same order on
            // every client. One outside the local list is ignored.
            if (parm0 >= 0 && parm0 < zoneActionList.Length()) {
                ZoneActions& entry = zoneActionList[parm0];
                RunFlow(entry.actions);
                // Marked on receipt and not on sending, so that a client who later becomes master
                // also knows which entries have run.
                entry.activated = true;
            }
            break;
    }
    return true;
}

void Robbery::OnZoneWon(Team team) {
    // The master has already set this in OnRegisterKill; here the other clients follow.
    advancePending = true;
    if (team == Team::Red) {
        SetRedTeamZonesSecured(RedTeamZonesSecured() + 1);
        // The bonus adds up over the zones: with 5 per zone, the second zone won brings it to 10.
        SetRedTeamBonus(RedTeamBonus() + bonusPerZoneAdvance);
    } else {
        SetBlueTeamZonesSecured(BlueTeamZonesSecured() + 1);
        SetBlueTeamBonus(BlueTeamBonus() + bonusPerZoneAdvance);
    }
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    const bool localAdvancing = local && local->CurrentTeam() == team;
    // Each client pays its own player, and just when that player's side won the zone.
    if (localAdvancing) local->SetXPEarned(local->XPEarned() + XP::RobberyZone);
    OnAdvanceLocalPlayer.Raise(localAdvancing, team, lastZoneId);
    RunFlow(team == Team::Red ? redTeamAdvanceActions : blueTeamAdvanceActions);
}

void Robbery::OnFinalBattleStarted(FinalBattle battle) {
    // Two states may lead into a battle: NotStarted, and Triggered, by which the master marks that
    // it has sent the message. A later message is refused, so a jail battle cannot turn into a
    // goal battle.
    if (finalBattle != FinalBattle::NotStarted && finalBattle != FinalBattle::Triggered) {
        Log::Error("[Robbery] ERROR - OnFinalBattleStarted called redundantly");
        return;
    }
    finalBattle = battle;
    Log::Info("[Robbery] Starting final battle: {}", EnumName(battle));
    RunFlow(battle == FinalBattle::Goal ? goalBattleStarted : jailBattleStarted);
}

void Robbery::OnFinalBattleTimerFinished() {
    // Time running out goes against the red side: the safe is not unlocked, or the prisoners are
    // captured. Outside a battle this returns without touching the respawn mode.
    if (finalBattle == FinalBattle::Goal) {
        AdvanceGameMode(RobberyMsg::SafeUnlockFailure);
        RunFlow(goalFailure);
    } else if (finalBattle == FinalBattle::Jail) {
        AdvanceGameMode(RobberyMsg::BadGuysCaptured);
        RunFlow(jailCaptured);
    } else {
        return;
    }
    respawnMode = RespawnMode::Hold;
}

void Robbery::OnEnding(FinalBattle battle, RobberyOutcome result, std::string_view text, Ref<ActionFlow> flow) {
    // An ending counts only in its own battle, and the first one sets Completed. If an escape is
    // followed by a capture, the capture no longer finds Jail and is dropped.
    if (finalBattle != battle) return;
    // Has to be set before OnRoundOver, which picks the experience and the achievement by it.
    outcomeId = result;
    finalBattle = FinalBattle::Completed;
    respawnMode = RespawnMode::Hold;
    outcome = text;
    RunFlow(flow);
    // The round ends here, and not through the base's end, which would have told everyone the sides' kills.
    SyncKillCounts();
    OnRoundOver();
}

// Unlike OnEnding, this asks for no particular battle, since time can expire in any phase.
void Robbery::OnStalemate() {
    outcomeId = RobberyOutcome::Stalemate;
    outcome = "Time Expired!";
    RunFlow(stalemate);
    OnRoundOver();
}

// Zones, followed every frame.

void Robbery::OnFrame() {
    GameMode::OnFrame();
    if (Get() != this || RoundOver()) return;
    TrackZone();
}

// The zone of the local player's spawn point stands for the zone of the match, so on the master
// its own player's spawn point drives the battles and the zone actions.
void Robbery::TrackZone() {
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    const Ref<SpawnPoint> spawnPoint = local ? local->GetSpawnPoint() : nullptr;
    if (!spawnPoint) return;
    const std::string& zone = spawnPoint->zoneId;
    if (!Network::IsMasterClient()) {
        // The others just keep the zone up to date, so that one who becomes master does not take
        // the current zone for a new one.
        if (zone != lastZoneId) lastZoneId = zone;
        return;
    }
    // Stands before the check for a changed zone, so it is tested every frame. Triggered then
    // keeps the message from being sent again in the next one.
    if (finalBattle == FinalBattle::NotStarted) {
        if (EqualsIgnoreCase(zone, jailZoneId)) {
            AdvanceGameMode(RobberyMsg::FinalBattleStarted, int(FinalBattle::Jail));
            finalBattle = FinalBattle::Triggered;
        } else if (EqualsIgnoreCase(zone, goalZoneId)) {
            AdvanceGameMode(RobberyMsg::FinalBattleStarted, int(FinalBattle::Goal));
            finalBattle = FinalBattle::Triggered;
        }
    }
    if (zone == lastZoneId) return;
    for (int i = 0; i < zoneActionList.Length(); ++i) {
        const ZoneActions& entry = zoneActionList[i];
        // An entry that is not repeatable is skipped once its message has marked it as activated;
        // a repeatable one is sent each time the zone is entered anew.
        if (EqualsIgnoreCase(entry.zoneId, zone) && (entry.repeatable || !entry.activated)) {
            AdvanceGameMode(RobberyMsg::StartZoneActions, i);
        }
    }
    lastZoneId = zone;
}

// Kills, shooting and respawns.

void Robbery::OnRegisterKill(Ref<Damageable> killer, Ref<Damageable> /*target*/, WeaponType /*killWeapon*/,
                             float /*scoreMultiplier*/) {
    const Ref<AvatarBase> killerAvatar = killer.As<AvatarBase>();
    // After an ending the round is over, though its state follows later: the sides' kills have been given out.
    const bool ended = RoundOver() || finalBattle == FinalBattle::Completed;
    // A kill without an avatar behind it counts for neither side, and neither does one made while
    // the sides are moving on.
    if (ended || advancePending || !killerAvatar) return;
    GameModeData& counts = Data();
    if (killerAvatar->CurrentTeam() == Team::Red) ++counts.redTeamKills;
    if (killerAvatar->CurrentTeam() == Team::Blue) ++counts.blueTeamKills;
    // Every client counts the zone's kills, as every client registers every kill, so that its own lives counter
    // follows them; the master's count decides the zone, and an ending gives everyone the master's.
    if (!Network::IsMasterClient()) return;
    // With a quota of 10, the tenth red kill sends the message. Should both sides stand at the
    // quota, red goes first before a final battle and blue in the jail battle.
    const bool redAtQuota = counts.redTeamKills >= killsPerZone;
    const bool blueAtQuota = counts.blueTeamKills >= killsPerZone;
    switch (finalBattle) {
        case FinalBattle::NotStarted:
            if (redAtQuota) {
                AdvanceGameMode(RobberyMsg::AdvanceRedTeam);
            } else if (blueAtQuota) {
                AdvanceGameMode(RobberyMsg::AdvanceBlueTeam);
            } else {
                return;
            }
            // Set at once and not when the message comes back, or another kill in between would
            // send a second advance.
            advancePending = true;
            break;
        case FinalBattle::Jail:
            if (blueAtQuota) {
                AdvanceGameMode(RobberyMsg::BadGuysCaptured);
            } else if (redAtQuota) {
                AdvanceGameMode(RobberyMsg::BadGuysEscaped);
            }
            break;
        case FinalBattle::Goal:
            // Red gains nothing by reaching the quota here; its win at the goal comes through the
            // SafeUnlockSuccess message.
            if (blueAtQuota) AdvanceGameMode(RobberyMsg::SafeUnlockFailure);
            break;
        case FinalBattle::Triggered:
        case FinalBattle::Completed: break;
    }
}

bool Robbery::IsValidKill(Ref<AvatarBase> killer, Ref<AvatarBase> deadguy) {
    // A kill is refused when both avatars are known and on the same side. If either is missing it
    // stands, as there are no sides to compare.
    return !killer || !deadguy || killer->CurrentTeam() != deadguy->CurrentTeam();
}

RespawnMode Robbery::GetCurrentRespawnMode() {
    // The hold is laid over respawnMode without changing it, so the stored mode applies again as
    // soon as the advance is finished.
    return advancePending ? RespawnMode::Hold : respawnMode;
}

bool Robbery::OnEnableShooting(bool enable, Ref<AvatarBase> /*shooter*/) {
    return !advancePending && enable;
}

void Robbery::OnRequestRespawn(int viewID, int teamIdx, int currentSpawnIdx) {
    // The request is dropped, not kept for later. On the other clients it goes on to the base.
    if (Network::IsMasterClient() && advancePending) {
        Log::Info("[Robbery] respawn request for {} ignored due to advancePending = true",
                  AvatarBase::FindName(viewID));
        return;
    }
    GameMode::OnRequestRespawn(viewID, teamIdx, currentSpawnIdx);
}

// The round.

void Robbery::OnRoundStart() {
    GameMode::OnRoundStart();
    roundOverHandled = false;
    const auto disableFor = [](const FastList<Ref<AvatarBase>>& team, const std::vector<Ref<SpawnPoint>>& points) {
        // Applies to a side of exactly one player; an empty side and one of two or more keep all
        // their spawn points.
        if (team.Count() != 1) return;
        for (const Ref<SpawnPoint>& point : points) {
            if (point) point->GetObject().SetActive(false);
        }
    };
    disableFor(AvatarBase::redTeam, disabledRedTeam);
    disableFor(AvatarBase::blueTeam, disabledBlueTeam);
}

void Robbery::OnRoundOver() {
    // An ending reports the round's end at once, and the round's server state reports it again when it follows.
    if (roundOverHandled) return;
    roundOverHandled = true;
    // The round's total is the sides' kills, which no avatar's own count gives here: the master ends with the total
    // that its count of the sides gives the others.
    Data().totalKills = Data().redTeamKills + Data().blueTeamKills;
    AwardRoundXP();
    GameMode::OnRoundOver();
    // Reported by the master alone, so that each match is recorded once and not once per client.
    if (Network::IsMasterClient()) GameMetrics::RobberyOutcome(ElapsedTime());
    Log::Error("[Robbery] ROUND OVER: {}", EnumName(outcomeId));
}

void Robbery::AwardRoundXP() {
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    if (!local) return;
    const OutcomeAward award = AwardFor(outcomeId);
    const Team team = local->CurrentTeam();
    const int xp = team == Team::Blue ? award.blue : team == Team::Red ? award.red : award.none;
    // Added to what the player has earned in the round, so the awards for won zones are kept.
    local->SetXPEarned(local->XPEarned() + xp);

    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    // The experience is already given at this point; without a profile only the achievement is
    // left out.
    if (!profile) return;
    // Achievements go with the two big wins only: blue for a capture, red for an unlocked safe.
    // The little wins and a stalemate add none.
    if (outcomeId == RobberyOutcome::BadGuysCaptured && team == Team::Blue) {
        profile->AddAchievementCount(Achievement::zqv_sheriff, 1);
    } else if (outcomeId == RobberyOutcome::SafeUnlocked && team == Team::Red) {
        profile->AddAchievementCount(Achievement::zqv_mostwanted, 1);
    }
}

void Robbery::RunFlow(const Ref<ActionFlow>& flow) {
    // A null flow means that there is nothing to play, which is what lets OnEnding be called
    // without one.
    if (flow) flow->StartActions();
}

}  // namespace qh
