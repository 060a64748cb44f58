#pragma once

#include <string>
#include <vector>

#include "engine/base/event.h"
#include "game/core/lists/reorderable_list.h"
#include "game/match/game_mode.h"

namespace qh {

class ActionFlow;
class Blackboard;
class SpawnPoint;

/// Robbers (red, "Bad Guys") and lawmen (blue) fight zone by zone along a route. In each zone the first team to the
/// kill quota wins it, and the level's advance flow moves both teams on while nobody fires. When the master's own
/// avatar reaches the jail or the goal, the final battle decides the round. The master counts the kills and sends every
/// decision; each client follows the messages.
class Robbery : public GameMode {
public:
    enum class FinalBattle { NotStarted = -1, Triggered = 0, Goal = 2, Completed = 3, Jail = 10 };
    enum class RobberyOutcome {
        Stalemate = 0,
        BadGuysEscaped = 1,
        BadGuysCaptured = 2,
        SafeUnlocked = 3,
        SafeBlewUp = 4
    };
    /// The mode's codes on the message channel. The values travel.
    enum class RobberyMsg {
        AdvanceRedTeam = 300,
        AdvanceBlueTeam = 301,
        FinalBattleStarted = 302,
        FinalBattleTimerFinished = 303,
        SafeUnlockSuccess = 304,
        BadGuysEscaped = 305,
        BadGuysCaptured = 306,
        SafeUnlockFailure = 307,
        StartZoneActions = 310
    };

    /// Flows started when the master's avatar enters a zone.
    struct ZoneActions {
        static void Describe(Type<ZoneActions>& type);

        std::string zoneId;
        Ref<ActionFlow> actions;
        bool repeatable = true;
        bool activated = false;  ///< its flow has been started
    };
    using ZoneActionList = ReorderableList<ZoneActions>;

    static void Describe(Type<Robbery>& type);

    /// The lives of each team in the zone that has just begun.
    static inline Event<int> OnResetCounters;
    /// Whether the local player's team is the one advancing, that team, and the local player's zone; on every client.
    static inline Event<bool, Team, std::string> OnAdvanceLocalPlayer;

    /// Lives left in this zone: the quota less the other team's kills. The quota without a Robbery.
    static int RedLivesRemaining();
    static int BlueLivesRemaining();

    /// Sends a Robbery message through the active mode; only the master's are sent.
    static void AdvanceGameMode(RobberyMsg msg, int parm0 = 0, int parm1 = 0, int parm2 = 0);

    int RedTeamZonesSecured() const;
    void SetRedTeamZonesSecured(int value);
    int BlueTeamZonesSecured() const;
    void SetBlueTeamZonesSecured(int value);
    int RedTeamBonus() const;
    void SetRedTeamBonus(int value);
    int BlueTeamBonus() const;
    void SetBlueTeamBonus(int value);

    /// How the match ended, as the boards show it; empty until an ending or a stalemate.
    std::string Outcome() const { return outcome; }
    std::string GetOutcome() override { return outcome; }
    RobberyOutcome GetOutcomeId() const { return outcomeId; }
    FinalBattle GetFinalBattle() const { return finalBattle; }
    bool AdvancePending() const { return advancePending; }
    const std::string& LastZoneId() const { return lastZoneId; }

    /// Ends a zone advance: both teams' kills back to 0. The zones panel calls it when it hides.
    void OnAdvanceFinished();
    /// Ends the round as a stalemate; level content calls it by name.
    void OnStalemate();

    void ResetGameMode() override;
    RespawnMode GetCurrentRespawnMode() override;
    bool OnEnableShooting(bool enable, Ref<AvatarBase> shooter) override;
    bool OnGameModeMessage(int msg, int parm0, int parm1, int parm2) override;
    bool IsValidKill(Ref<AvatarBase> killer, Ref<AvatarBase> deadguy) override;
    void OnRequestRespawn(int viewID, int teamIdx, int currentSpawnIdx) override;
    void OnRoundStart() override;
    void OnRoundOver() override;
    void OnRegisterKill(Ref<Damageable> killer, Ref<Damageable> target, WeaponType killWeapon,
                        float scoreMultiplier) override;

    Ref<ActionFlow> redTeamAdvanceActions;
    Ref<ActionFlow> blueTeamAdvanceActions;
    Ref<ActionFlow> jailBattleStarted;
    Ref<ActionFlow> goalBattleStarted;
    Ref<ActionFlow> jailEscaped;
    Ref<ActionFlow> jailCaptured;
    Ref<ActionFlow> goalFailure;
    Ref<ActionFlow> goalSuccess;  ///< kept with the level; the safe's opening ends the round without it
    Ref<ActionFlow> stalemate;
    ZoneActionList zoneActionList;
    int bonusPerZoneAdvance = 100;
    std::string jailZoneId = "jail";
    std::string goalZoneId = "caboose";
    int killsPerZone = 4;                           ///< the shared KillsPerArea replaces it at start
    std::vector<Ref<SpawnPoint>> disabledRedTeam;   ///< off when red has a single avatar at the round's start
    std::vector<Ref<SpawnPoint>> disabledBlueTeam;  ///< likewise for blue

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;

private:
    int Counter(std::string_view name) const;
    void SetCounter(std::string_view name, int value);
    void ResetCounters();
    void TrackZone();
    void OnZoneWon(Team team);
    void OnFinalBattleStarted(FinalBattle battle);
    void OnFinalBattleTimerFinished();
    void OnEnding(FinalBattle battle, RobberyOutcome result, std::string_view text, Ref<ActionFlow> flow);
    void AwardRoundXP();
    void RunFlow(const Ref<ActionFlow>& flow);

    Ref<Blackboard> bb;
    bool advancePending = false;
    std::string lastZoneId;
    FinalBattle finalBattle = FinalBattle::NotStarted;
    std::string outcome;
    RobberyOutcome outcomeId = RobberyOutcome::Stalemate;
    bool roundOverHandled = false;  ///< an ending and the round's end both report the round's end
};

template <>
struct EnumRange<Robbery::RobberyMsg> {
    static constexpr int kFirst = 300;
    static constexpr int kLast = 310;
};

}  // namespace qh
