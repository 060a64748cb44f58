#pragma once

#include "game/core/lists/fast_list.h"
#include "game/ui/match/ui_score_columns.h"

namespace qh {

class PlayerScore_PointsScore;
enum class ScoreboardType;

/// The board that a round's end shows, with the ranked players and a countdown to the next round. It keeps the game
/// from pausing while it is up, and re-fills on every full statistics update.
class UIScoreBoardBase : public UIClientState {
public:
    using Comparer = int (*)(Ref<AvatarBase>, Ref<AvatarBase>);

    static void Describe(Type<UIScoreBoardBase>& type);

    void Show() override;
    void Hide() override;
    virtual void ShowScoreboardEventHandler(Ref<GameMode> gameMode, ScoreboardType sbType, bool show);

    /// The present avatars of `players` in `sortedPlayers`, ordered by kills, deaths and name unless told otherwise.
    void BuildSortedPlayers(const FastList<Ref<AvatarBase>>& players, Comparer comparer = nullptr);

    Ref<TextMesh> modeName;
    std::string mapDisplayName;
    Ref<TextMesh> mapName;
    Ref<TextMesh> timeRemaining;
    int numGamePlayers = 4;
    int lastSeconds = -1;
    std::string timeRemainingStr;
    ScoreColumns columns;  ///< names, kills, deaths and scores, for `numGamePlayers` rows
    FastList<Ref<AvatarBase>> sortedPlayers;

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnLateFrame() override;
    void SubscribeToEvents() override;
    void UnsubscribeFromEvents() override;

    void GameModeStats_OnUpdated(Ref<AvatarBase> player);
    /// Rewrites the countdown when its whole second `seconds` changes.
    void WriteSeconds(int seconds, float shownSecs);
};

class UIScoreBoardShootout : public UIScoreBoardBase {
public:
    static void Describe(Type<UIScoreBoardShootout>& type);

    void Refresh() override;

    int numPlayersPerTeam = 3;
    Ref<Object> blueTeamIndicator;
    Ref<TextMesh> blueTeamTotalKills, blueTeamNames, blueTeamKills, blueTeamDeaths;
    Ref<Object> redTeamIndicator;
    Ref<TextMesh> redTeamTotalKills, redTeamNames, redTeamKills, redTeamDeaths;
};

/// The Shootout board during a round, held up by the left remote's touchpad; its content is the level's.
class UIInGameScoreBoard : public UIScoreBoardShootout {
public:
    void Show() override;
    void Hide() override;
    void Refresh() override;
    void ShowScoreboardEventHandler(Ref<GameMode> gameMode, ScoreboardType sbType, bool show) override;

protected:
    void OnDisable() override;
    void OnLateFrame() override;

private:
    void OnKilledOrDied() { Refresh(); }
};

class UIScoreBoardDeathmatch : public UIScoreBoardBase {
public:
    static void Describe(Type<UIScoreBoardDeathmatch>& type);

    void Refresh() override;

    Ref<Object> playerIndicator;
    float playerIndicatorLineOffset = 0.0f;
    Ref<TextMesh> namesText, killsText, deathsText;
};

class UIScoreBoardQuickdraw : public UIScoreBoardBase {
public:
    static void Describe(Type<UIScoreBoardQuickdraw>& type);

    void Refresh() override;

    Ref<Object> playerIndicator;
    float playerIndicatorLineOffset = 0.0f;
    Ref<TextMesh> namesText, killsText, deathsText, scoresText;
};

/// The co-operative results: time, waves, the team's score and whether the last wave fell.
class UIScoreBoardHorde : public UIScoreBoardBase {
public:
    static void Describe(Type<UIScoreBoardHorde>& type);

    void Refresh() override;

    Ref<TextMesh> timeElapsed, wavesSurvived, teamScore;
    Ref<Object> playerIndicator;
    Ref<TextMesh> namesText, scoresText, resultsText;
    std::string winText = "ui/header/you_win";
    std::string loseText = "ui/header/defeated";
};

class UIScoreBoardSurvival : public UIScoreBoardBase {
public:
    static void Describe(Type<UIScoreBoardSurvival>& type);

    void Refresh() override;

    Ref<TextMesh> timeElapsed, wavesSurvived, teamScore;
    Ref<Object> playerIndicator;
    std::vector<Ref<PlayerScore_PointsScore>> gamePlayers;
    Ref<TextMesh> resultsText;
    std::string winText = "ui/header/you_win";
    std::string loseText = "ui/header/defeated";
};

}  // namespace qh
