#pragma once

#include "game/flow/action_button.h"
#include "game/ui/match/ui_score_columns.h"

namespace qh {

/// A small board of the standings that hangs in front of the eyes while a controller button is held in a running
/// round. The local player's death closes it, and the button must then be let go before it opens again.
class UIScoreBoardMiniBase : public UIClientState {
public:
    using Comparer = int (*)(Ref<AvatarBase>, Ref<AvatarBase>);

    static void Describe(Type<UIScoreBoardMiniBase>& type);

    /// Opens only in a running round of its own mode, for a player who is ready.
    void Show() override;
    void Hide() override;
    void Refresh() override;

    /// The present avatars of `inPlayers`, or else of the mode's ready list, sorted into `sortedPlayers`.
    void BuildSortedPlayers(Comparer comparer, const FastList<Ref<AvatarBase>>* inPlayers = nullptr);

    int numGamePlayers = 4;
    Ref<Object> playerIndicator;
    ActionFlowData::ActionButton inGameToggleButtonLeft = ActionFlowData::ActionButton::X;
    ActionFlowData::ActionButton inGameToggleButtonRight = ActionFlowData::ActionButton::A;
    bool visibleInGame = false;
    bool canShow = false;
    bool canPressButton = true;
    int lastSeconds = -1;
    Ref<Object> hideParent;
    ScoreColumns columns;
    FastList<Ref<AvatarBase>> sortedPlayers;

protected:
    void OnCreate() override;
    void OnLateFrame() override;
    void SubscribeToEvents() override;
    void UnsubscribeFromEvents() override;

    void GameMode_OnRoundStarted(Ref<GameMode> gameMode);
    void GameMode_OnRoundFinished(Ref<GameMode> gameMode);
    void AvatarBase_OnLocalPlayerSpawned(Ref<AvatarBase> player, Vec3 position, Vec3 forward);
    void AvatarBase_OnLocalPlayerDied(Ref<AvatarBase> player, Vec3 hitVector);
};

class UIScoreBoardDeathmatchMini : public UIScoreBoardMiniBase {
public:
    static void Describe(Type<UIScoreBoardDeathmatchMini>& type);

    void Refresh() override;

    Ref<TextMesh> timeRemaining, namesText, killsText, deathsText;
    std::string timeRemainingStr;

protected:
    void WriteTime();
};

class UIScoreBoardShootoutMini : public UIScoreBoardDeathmatchMini {
public:
    static void Describe(Type<UIScoreBoardShootoutMini>& type);

    void Refresh() override;

    int numPlayersPerTeam = 3;
    Ref<TextMesh> blueTeamTotalKills, blueTeamNames, blueTeamKills, blueTeamDeaths;
    Ref<TextMesh> redTeamTotalKills, redTeamNames, redTeamKills, redTeamDeaths;
};

class UIScoreBoardQuickdrawMini : public UIScoreBoardMiniBase {
public:
    static void Describe(Type<UIScoreBoardQuickdrawMini>& type);

    void Refresh() override;

    Ref<TextMesh> timeRemaining, namesText, killsText, deathsText, scoresText;
    std::string timeRemainingStr;
};

class UIScoreBoardHordeMini : public UIScoreBoardMiniBase {
public:
    static void Describe(Type<UIScoreBoardHordeMini>& type);

    void Refresh() override;

    Ref<TextMesh> timeElapsed, wavesSurvived, teamScore, namesText, scoresText, revives;
};

class UIScoreBoardSurvivalMini : public UIScoreBoardMiniBase {
public:
    static void Describe(Type<UIScoreBoardSurvivalMini>& type);

    void Refresh() override;

    Ref<TextMesh> timeElapsed, wavesSurvived, teamScore, revives;
    std::vector<Ref<PlayerScore_PointsScore>> gamePlayers;
};

}  // namespace qh
