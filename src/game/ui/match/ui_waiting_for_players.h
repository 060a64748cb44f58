#pragma once

#include "game/ui/match/ui_score_columns.h"

namespace qh {

class Collider;
class UIRadialButton;

/// The lobby panel of a mode: mode and map, a countdown, the ready players, join and exit buttons, and in a private
/// room a switch for bots. It stays up, with the live standings, for a player who arrives during a round and has not
/// joined it. While visible it keeps the game from pausing.
class UIWaitingForPlayersBase : public UIClientState {
public:
    using Comparer = int (*)(Ref<AvatarBase>, Ref<AvatarBase>);

    static void Describe(Type<UIWaitingForPlayersBase>& type);

    void Show() override;
    void Hide() override;
    void Refresh() override;
    virtual void GameMode_OnShowWaitingForPlayers(Ref<GameMode> gameMode, bool show);

    /// Whether the pointing hand pulled its trigger on the switch in this frame, which toggles the mode's bots.
    bool UpdateAllowBotsCheckmark();
    /// Before the round the local player first, then by name; once it runs by kills, deaths and name.
    void BuildSortedPlayers(const FastList<Ref<AvatarBase>>& players, Comparer comparer = nullptr);
    /// The board writers, with counts of "-" before the round and no column for a text that is not given.
    void UpdateScores(const FastList<Ref<AvatarBase>>& players, int numPlayers, Ref<TextMesh> namesText,
                      Ref<TextMesh> killsText, Ref<TextMesh> deathsText);
    void UpdateScores(const FastList<Ref<AvatarBase>>& players, int numPlayers, Ref<TextMesh> namesText,
                      Ref<TextMesh> killsText, Ref<TextMesh> deathsText, Ref<TextMesh> scoresText);

    Ref<TextMesh> modeName;
    std::string mapDisplayName;
    Ref<TextMesh> mapName;
    Ref<TextMesh> timerLabel;
    Ref<TextMesh> timeRemaining;
    int numGamePlayers = 4;
    bool initialized = false;
    int lastSeconds = -1;
    bool roundNotStarted = true;
    std::string timeRemainingStr;
    ScoreColumns columns;
    FastList<Ref<AvatarBase>> sortedPlayers;
    Ref<Object> exitButtonParent;
    Ref<UIRadialButton> exitButton, joinButton, joinButton2;
    /// What the board says before a round, and what it says instead to a player who arrives while one runs.
    Ref<Object> waitingForPlayersParent, newPlayerParent;
    Ref<Object> allowBotsParent;
    Ref<Object> allowBotsCheckmark;
    Ref<Collider> allowBotsCollider;
    bool lastAllowBots = true;

protected:
    void OnCreate() override;
    void OnLateFrame() override;
    void SubscribeToEvents() override;
    void UnsubscribeFromEvents() override;

    /// The creation's checks and look-ups; false when the panel has been switched off.
    bool CreatePanel(bool markerOnEveryRow = false);
    /// Deactivates the panel with the error of a panel that lacks its texts.
    void Disable(std::string_view className);
    /// Switches off a button whose press is not completing.
    static void RemoveButton(const Ref<UIRadialButton>& button);
    static void RemoveButtonObject(const Ref<Object>& object, const Ref<UIRadialButton>& button);
    void ActivateButtons();
    void SetTimerLabel(bool waitingNotice = false);

    void GameMode_OnRoundStarted(Ref<GameMode> gameMode);
    void GameMode_OnRoundFinished(Ref<GameMode>) { Refresh(); }
    void GameMode_OnReadyPlayersChanged(Ref<GameMode>) { Refresh(); }
    void AvatarBase_OnKilledOrDied() { Refresh(); }
    void SubscribeWhileShown(bool subscribe);
};

class UIWaitingForPlayersShootout : public UIWaitingForPlayersBase {
public:
    static void Describe(Type<UIWaitingForPlayersShootout>& type);

    void Refresh() override;

    int numPlayersPerTeam = 3;
    bool LBEMode = false;
    Ref<TextMesh> blueTeamNames, blueTeamKills;
    Ref<Object> blueTeamIndicator, blueJoinButton;
    Ref<TextMesh> redTeamNames, redTeamKills;
    Ref<Object> redTeamIndicator, redJoinButton;

protected:
    void OnCreate() override;
    void OnLateFrame() override;
};

class UIWaitingForPlayersDeathmatch : public UIWaitingForPlayersBase {
public:
    static void Describe(Type<UIWaitingForPlayersDeathmatch>& type);

    void Refresh() override;

    Ref<TextMesh> killGoal;
    Ref<Object> playerIndicator;
    float playerIndicatorLineOffset = 0.0f;
    Ref<Object> playerJoinButton;
    Ref<TextMesh> namesText, killsText, deathsText;

protected:
    void OnCreate() override;
    void OnLateFrame() override;
};

class UIWaitingForPlayersQuickdraw : public UIWaitingForPlayersBase {
public:
    static void Describe(Type<UIWaitingForPlayersQuickdraw>& type);

    void Refresh() override;

    Ref<Object> playerIndicator;
    float playerIndicatorLineOffset = 0.0f;
    Ref<Object> playerJoinButton;
    Ref<TextMesh> namesText, killsText, deathsText, scoresText;

protected:
    void OnLateFrame() override;
};

class UIWaitingForPlayersHorde : public UIWaitingForPlayersBase {
public:
    static void Describe(Type<UIWaitingForPlayersHorde>& type);

    void Refresh() override;

    Ref<Object> playerIndicator;
    float playerIndicatorLineOffset = 0.0f;
    Ref<Object> playerJoinButton;
    Ref<TextMesh> namesText, scoreText, revives;

protected:
    void OnCreate() override;
};

class UIWaitingForPlayersSurvival : public UIWaitingForPlayersBase {
public:
    static void Describe(Type<UIWaitingForPlayersSurvival>& type);

    void Refresh() override;

    Ref<TextMesh> revives;
    Ref<Object> playerIndicator, playerJoinButton;
    std::vector<Ref<PlayerScore_PointsScore>> gamePlayers;

protected:
    void OnCreate() override;
};

}  // namespace qh
