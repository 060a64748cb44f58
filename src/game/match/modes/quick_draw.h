#pragma once

#include "engine/scene/routine.h"
#include "game/match/game_mode.h"

namespace qh {

class UIQuickDrawScoreBoard;
class UIQuickDrawWinLose;
class UIQuickDrawOutcome;

/// A tournament of one-on-one duels among the ready players, each with a few lives. The master pairs the two who
/// have fought least, the level's flows run the stand-off and the draw, and only the two duelists may fire. A player
/// without lives is out; the last one with lives wins.
class QuickDraw : public GameMode {
public:
    /// The mode's own codes on the message channel, beside the base's. The values travel.
    enum class QuickDrawMsg {
        SetDuelists = 39,
        StartDuel = 40,
        DuelFinished = 42,
        MatchOverResults = 45,
        DuelOutcome = 47
    };
    enum class RevengeCard { None = 0, CardOne = 1, CardTwo = 2, CardThree = 3, CardFour = 4 };
    /// The values travel.
    enum class DuelState { NotInitialized = 0, Setup = 1, Started = 2, Finished = 3, Intermission = 4 };

    static void Describe(Type<QuickDraw>& type);

    /// The active mode when it is a QuickDraw.
    static Ref<QuickDraw> GetQuickDraw() { return GameMode::Get<QuickDraw>(); }

    /// The two avatars of the current duel; null without a QuickDraw or a duel.
    static Ref<AvatarBase> Duelist1();
    static Ref<AvatarBase> Duelist2();
    /// Their views; -1 without a QuickDraw or a duelist.
    static int Duelist1ViewID();
    static int Duelist2ViewID();
    /// Exactly one ready avatar has lives left, and it is the local player's.
    static bool CheckLocalPlayerWonMatch();

    bool IsDuelist(int viewID) const;
    bool IsDuelist(Ref<AvatarBase> avatar) const;
    /// The other one of the pair; null for an avatar that is not in it.
    Ref<AvatarBase> GetOtherDuelist(Ref<AvatarBase> avatar) const;
    /// More than one avatar is ready.
    bool ValidReadyPlayers() const { return ReadyPlayers().Count() > 1; }
    DuelState CurrentDuelState() const { return currentDuelState; }
    int DuelRound() const { return duelRound; }

    void ActivateGameMode() override;
    void ResetGameMode() override;
    void DeactivateGameMode() override;
    bool OnGameModeMessage(int msg, int parm0, int parm1, int parm2) override;
    bool OnEnableShooting(bool enable, Ref<AvatarBase> shooter) override;
    void OnRoundStart() override;
    void EndTheRound() override;
    void ValidateTeams() override {}
    std::string GetOutcome() override;
    void AddAvatarToGame(Ref<AvatarBase> avatar, bool validate) override;
    void OnRegisterKill(Ref<Damageable> killer, Ref<Damageable> target, WeaponType killWeapon,
                        float scoreMultiplier) override;

    /// On the master: picks the two ready avatars with the fewest duels, ties at random, and tells everyone. Without
    /// `forceAll` only those with lives take part. False when no pair can be made; true elsewhere than on the master.
    bool SelectNextDuelists(bool forceAll);
    /// Every client: the stored pair goes to its places and the stand-off begins. The views are the message's; the
    /// stored pair counts.
    virtual void StartDuel(int duelist1ViewID, int duelist2ViewID);
    /// Every client: counts the duel and shows how it went.
    virtual void OnDuelOutcome();
    /// Every client; the master then ends the series or goes on to the next pair.
    virtual void OnDuelFinished();
    /// The master sends the pair back to the lobby and picks the next.
    virtual void OnDuelIntermission();

    /// The owner of an avatar without lives tells everyone.
    void EliminatePlayer(int viewID);
    /// The master brings a player who joined during the round up to date.
    void OnInitStateForNewPlayer(bool roundStarted, DuelState duelState, int duelRound, int avgDuels, int avgLives,
                                 int duelistID1, int duelistID2);

    // Settings.

    int startingLives = 3;
    Ref<ActionFlow> duelSetupAction;         ///< restarted as a duel starts
    Ref<ActionFlow> duelFinishedAction;      ///< restarted when a duelist dies
    Ref<ActionFlow> duelIntermissionAction;  ///< restarted when the next pair has been picked
    Ref<ActionFlow> duelistLeaveAction;      ///< restarted when a duelist leaves the room during a duel
    Ref<UIQuickDrawScoreBoard> scoreboard;
    Ref<UIQuickDrawWinLose> winLoseScoreboard;
    Ref<UIQuickDrawOutcome> outcomeScoreboard;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void OnPlayerEnteredRoom(NetPlayer& newPlayer) override;
    void OnPlayerLeftRoom(NetPlayer& otherPlayer) override;
    void OnMasterClientSwitched(NetPlayer& newMasterClient) override;

private:
    /// The master: at most one ready avatar with lives left ends the series. True when it ended.
    bool CheckEndGame();
    void SetDuelists(int viewID1, int viewID2);
    void RespawnDuelist(const Ref<AvatarBase>& duelist, SpawnGroup group, float delaySecs);
    void DelayedScoreboardUpdate();
    void UpdateScoreboard();
    void OnLocalPlayerSpawned(Ref<AvatarBase> avatar, Vec3 position, Vec3 forward);
    void OnPreSceneLoad();
    Routine SendInitStateForNewPlayer(Ref<AvatarBase> avatar, int avgDuels, int avgLives);
    static void SetWeaponsEnabled(bool enabled);
    static int LivesOf(const Ref<AvatarBase>& avatar);

    Ref<AvatarBase> duelist1;
    Ref<AvatarBase> duelist2;
    int duelist1ViewID = -1;
    int duelist2ViewID = -1;
    Ref<AvatarBase> lastDuelist1;  ///< the last pair, so that nobody takes the same side twice running
    Ref<AvatarBase> lastDuelist2;
    FastList<Ref<AvatarBase>> leastPlayedDuelists;
    FastList<Ref<AvatarBase>> winners;
    int duelRound = 0;  ///< duels started in this round
    DuelState currentDuelState = DuelState::NotInitialized;
};

}  // namespace qh
