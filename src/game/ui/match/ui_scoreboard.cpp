/*
 * Shows, hides and fills the scoreboards of the match modes. The base class listens for the mode's
 * show event and for statistics updates, blocks pausing while the board is up and rewrites the
 * countdown when its second changes. Each derived Refresh gets the current mode, ranks its players
 * into the shared `sortedPlayers` list and writes the rows through ScoreColumns. The in-game
 * variant replaces the event filter and the refresh, and also follows a controller button.
 */
#include "game/ui/match/ui_scoreboard.h"

#include "engine/render/text/text_mesh.h"
#include "engine/xr/controllers.h"
#include "game/app/game_manager.h"
#include "game/app/localization.h"
#include "game/avatar/avatar_base.h"
#include "game/core/game_utils.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/modes/survival.h"
#include "game/match/score/player_score.h"

namespace qh {
namespace {

void SetText(const Ref<TextMesh>& text, std::string_view value) {
    ScoreColumns::SetText(text, value);
}

}  // namespace

void UIScoreBoardBase::Describe(Type<UIScoreBoardBase>& type) {
    QH_FIELDS(type.Base<UIClientState>(), modeName, mapDisplayName, mapName, timeRemaining, numGamePlayers);
}

void UIScoreBoardBase::OnCreate() {
    UIClientState::OnCreate();
    autoRefresh = false;
    // The buffers are sized once from `numGamePlayers`, so that field has to hold its final value
    // before creation.
    columns.Initialize(numGamePlayers);
    // The board is written when it is shown, mostly at a round's end: nothing it writes then may allocate.
    sortedPlayers = FastList<Ref<AvatarBase>>(numGamePlayers);
    // Every text below the board, inactive ones too, gets the capacity of the names column,
    // whatever it will show. The capacity is read after Initialize because that call is what sizes
    // the string.
    for (const Ref<TextMesh>& text : GetObject().GetComponentsInChildren<TextMesh>(Inactive::Include)) {
        text->Reserve(columns.namesBuilderStr.capacity());
    }
}

void UIScoreBoardBase::OnDisable() {
    UIClientState::OnDisable();
}

void UIScoreBoardBase::SubscribeToEvents() {
    UIClientState::SubscribeToEvents();
    // The handler is virtual, so this base member pointer still reaches the override in
    // UIInGameScoreBoard. The unsubscribe must name the same pointer.
    GameMode::OnShowScoreboardUI.Subscribe(this, &UIScoreBoardBase::ShowScoreboardEventHandler);
    GameModeStats::OnUpdated.Subscribe(this, &UIScoreBoardBase::GameModeStats_OnUpdated);
}

void UIScoreBoardBase::UnsubscribeFromEvents() {
    UIClientState::UnsubscribeFromEvents();
    GameMode::OnShowScoreboardUI.Unsubscribe(this, &UIScoreBoardBase::ShowScoreboardEventHandler);
    GameModeStats::OnUpdated.Unsubscribe(this, &UIScoreBoardBase::GameModeStats_OnUpdated);
}

void UIScoreBoardBase::ShowScoreboardEventHandler(Ref<GameMode> gameMode, ScoreboardType sbType, bool show) {
    // The event reaches every subscribed board, so each one answers only to its own board type and
    // its own mode.
    if (sbType != ScoreboardType::EndRound || gameMode != gameModeParent) return;
    if (show) {
        Show();
    } else {
        Hide();
    }
}

// Only a change of visibility takes the pause block, so that a hidden board does not lift another panel's block.
void UIScoreBoardBase::Show() {
    if (isVisible) return;
    UIClientState::Show();
    GameManager::InhibitPausing = true;
}

void UIScoreBoardBase::Hide() {
    if (!isVisible) return;
    UIClientState::Hide();
    GameManager::InhibitPausing = false;
}

// The board hears of the statistics while it is enabled, so that showing it subscribes to nothing; only a shown
// one is refreshed.
void UIScoreBoardBase::GameModeStats_OnUpdated(Ref<AvatarBase> /*player*/) {
    if (isVisible) Refresh();
}

void UIScoreBoardBase::OnLateFrame() {
    UIClientState::OnLateFrame();
    if (!GameMode::RoundOver() || !timeRemaining) return;
    const int seconds = GameMode::WaitTimeRemaining();
    WriteSeconds(seconds, float(seconds));
}

void UIScoreBoardBase::WriteSeconds(int seconds, float shownSecs) {
    if (seconds == lastSeconds) return;
    timeRemainingStr = GameUtils::FormatTime(shownSecs);
    SetText(timeRemaining, timeRemainingStr);
    lastSeconds = seconds;
}

// Null entries are dropped before sorting, so present players take the top rows and the dashes
// fall to the bottom. Each call replaces the previous list.
void UIScoreBoardBase::BuildSortedPlayers(const FastList<Ref<AvatarBase>>& players, Comparer comparer) {
    sortedPlayers.Clear();
    for (const Ref<AvatarBase>& player : players) {
        if (player) sortedPlayers.Add(player);
    }
    sortedPlayers.Sort(comparer ? comparer : &UIClientState::SortPlayersByKillsDeathsName);
}

void UIScoreBoardShootout::Describe(Type<UIScoreBoardShootout>& type) {
    QH_FIELDS(type.Base<UIScoreBoardBase>(), numPlayersPerTeam, blueTeamIndicator, blueTeamTotalKills, blueTeamNames,
              blueTeamKills, blueTeamDeaths, redTeamIndicator, redTeamTotalKills, redTeamNames, redTeamKills,
              redTeamDeaths);
}

void UIScoreBoardShootout::Refresh() {
    UIClientState::Refresh();
    const Ref<GameMode> mode = GameMode::Get();
    if (!mode) return;
    GameUtils::SetActiveSelf(blueTeamIndicator, false);
    GameUtils::SetActiveSelf(redTeamIndicator, false);
    // Both teams go through the same list and the same column buffers, so blue has to be written
    // to its texts before red is sorted. `numPlayersPerTeam` should stay within `numGamePlayers`,
    // which sized the buffers.
    BuildSortedPlayers(mode->BlueTeamPlayers());
    columns.UpdateScores(sortedPlayers, numPlayersPerTeam, blueTeamNames, blueTeamKills, blueTeamDeaths);
    BuildSortedPlayers(mode->RedTeamPlayers());
    columns.UpdateScores(sortedPlayers, numPlayersPerTeam, redTeamNames, redTeamKills, redTeamDeaths);
    // The totals come from the mode rather than from adding up the rows, so they do not depend on
    // which players are listed.
    SetText(blueTeamTotalKills, std::to_string(GameMode::BlueTeamKills()));
    SetText(redTeamTotalKills, std::to_string(GameMode::RedTeamKills()));
}

void UIInGameScoreBoard::ShowScoreboardEventHandler(Ref<GameMode> gameMode, ScoreboardType sbType, bool show) {
    if (sbType != ScoreboardType::InGame || gameMode != gameModeParent) return;
    if (show) {
        Show();
    } else {
        Hide();
    }
}

void UIInGameScoreBoard::Show() {
    // Visibility is read before the base call changes it. Only a real change subscribes, so
    // repeated calls to Show do not add the kill handler twice.
    const bool wasVisible = isVisible;
    UIScoreBoardBase::Show();
    if (!wasVisible) AvatarBase::OnKilledOrDied.Subscribe(this, &UIInGameScoreBoard::OnKilledOrDied);
}

void UIInGameScoreBoard::Hide() {
    const bool wasVisible = isVisible;
    UIScoreBoardBase::Hide();
    if (wasVisible) AvatarBase::OnKilledOrDied.Unsubscribe(this, &UIInGameScoreBoard::OnKilledOrDied);
}

// Deliberately empty: it keeps the kill handler and statistics updates from running the shootout
// fill over this board's content.
void UIInGameScoreBoard::Refresh() {}

// Drops the kill subscription without relying on an earlier Hide, since the board can be disabled
// while it is shown.
void UIInGameScoreBoard::OnDisable() {
    UIScoreBoardBase::OnDisable();
    AvatarBase::OnKilledOrDied.Unsubscribe(this, &UIInGameScoreBoard::OnKilledOrDied);
}

// Show or Hide runs on every late frame of a started round. Both do nothing when visibility
// already matches, so a hidden board does not clear InhibitPausing each frame.
void UIInGameScoreBoard::OnLateFrame() {
    UIScoreBoardBase::OnLateFrame();
    if (!GameMode::RoundStarted()) return;
    if (Controllers::WentDown(Controller::LeftRemote, Button::Touchpad)) {
        Show();
    } else {
        Hide();
    }
    const float remaining = GameMode::RoundTimerRemaining();
    // Rounding up makes the key 1 at 0.3 seconds left, and it becomes 0 only when the time is up.
    WriteSeconds(int(std::ceil(remaining)), remaining);
}

void UIScoreBoardDeathmatch::Describe(Type<UIScoreBoardDeathmatch>& type) {
    QH_FIELDS(type.Base<UIScoreBoardBase>(), playerIndicator, playerIndicatorLineOffset, namesText, killsText,
              deathsText);
}

void UIScoreBoardDeathmatch::Refresh() {
    // A hidden board skips the sorting and the text work.
    if (!isVisible) return;
    UIClientState::Refresh();
    const Ref<GameMode> mode = GameMode::Get();
    if (!mode) return;
    GameUtils::SetActiveSelf(playerIndicator, false);
    BuildSortedPlayers(mode->ReadyPlayers());
    // When the rows do not fit, the call returns false and the three texts keep their previous
    // content.
    columns.UpdateScores(sortedPlayers, numGamePlayers, namesText, killsText, deathsText);
}

void UIScoreBoardQuickdraw::Describe(Type<UIScoreBoardQuickdraw>& type) {
    QH_FIELDS(type.Base<UIScoreBoardBase>(), playerIndicator, playerIndicatorLineOffset, namesText, killsText,
              deathsText, scoresText);
}

void UIScoreBoardQuickdraw::Refresh() {
    if (!isVisible) return;
    UIClientState::Refresh();
    const Ref<GameMode> mode = GameMode::Get();
    if (!mode) return;
    GameUtils::SetActiveSelf(playerIndicator, false);
    // No comparer is passed, so rows rank by kills, deaths and name; the score column is shown but
    // does not set the order.
    BuildSortedPlayers(mode->ReadyPlayers());
    columns.UpdateScores(sortedPlayers, numGamePlayers, namesText, killsText, deathsText, scoresText);
}

void UIScoreBoardHorde::Describe(Type<UIScoreBoardHorde>& type) {
    QH_FIELDS(type.Base<UIScoreBoardBase>(), timeElapsed, wavesSurvived, teamScore, playerIndicator, namesText,
              scoresText, resultsText, winText, loseText);
}

void UIScoreBoardHorde::Refresh() {
    UIClientState::Refresh();
    const Ref<GameMode> mode = GameMode::Get();
    if (!mode) return;
    GameUtils::SetActiveSelf(playerIndicator, false);
    BuildSortedPlayers(mode->ReadyPlayers(), &UIClientState::SortPlayersByScorePointsName);
    const int sum = columns.UpdateNamesAndScores(sortedPlayers, numGamePlayers, namesText, scoresText);
    // A sum of -1 means the rows did not fit. Returning here keeps the team score, waves and
    // result in step with the old rows.
    if (sum < 0) return;
    // A negative wave ID reads as 0.
    SetText(wavesSurvived, std::to_string(std::max(0, HordeSurvivalBase::WaveID())));
    SetText(teamScore, std::to_string(sum));
    ScoreColumns::WriteWaveResults(timeElapsed, resultsText, winText, loseText);
}

void UIScoreBoardSurvival::Describe(Type<UIScoreBoardSurvival>& type) {
    QH_FIELDS(type.Base<UIScoreBoardBase>(), timeElapsed, wavesSurvived, teamScore, playerIndicator, gamePlayers,
              resultsText, winText, loseText);
}

void UIScoreBoardSurvival::Refresh() {
    UIClientState::Refresh();
    const Ref<GameMode> mode = GameMode::Get();
    if (!mode) return;
    // WritePointRows switches the indicator on again only when it finds the local player in a row,
    // so it has to be off first.
    GameUtils::SetActiveSelf(playerIndicator, false);
    BuildSortedPlayers(mode->ReadyPlayers(), &UIClientState::SortPlayersByScorePointsName);
    const int sum =
        ScoreColumns::WritePointRows(sortedPlayers, gamePlayers, playerIndicator,
                                     [](const AvatarBase& player) { return std::to_string(player.Score()); });
    ScoreColumns::WriteWaveResults(timeElapsed, resultsText, winText, loseText);
    SetText(teamScore, std::to_string(sum));
    if (GameMode::Get<Survival>()) {
        // The count is one less than the gates opened and never below zero: 0 and 1 gates both
        // give 0, and 4 give 3. In any other mode the text is left as it was.
        SetText(wavesSurvived, std::to_string(std::max(0, Survival::NumGatesOpened() - 1)));
    }
}

}  // namespace qh
