/*
 * Runs the panels that list the ready players before a round and, for a player who is not in it,
 * stay up as a join board while it runs. The game mode's show event opens and closes them; Show
 * then attaches the round and kill events, and Hide detaches them. Every late frame the base
 * checks the timer, reads the allow-bots switch, calls the virtual Refresh when something changed
 * and last takes the buttons away near zero. Each mode's Refresh runs the base one first, then
 * sorts into sortedPlayers and writes rows through ScoreColumns.
 */
#include "game/ui/match/ui_waiting_for_players.h"

#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/app/localization.h"
#include "game/avatar/avatar_player.h"
#include "game/core/game_utils.h"
#include "game/flow/action_flow.h"
#include "game/flow/general/on_button.h"
#include "game/hands/hand_controller.h"
#include "game/match/game_mode.h"
#include "game/match/game_variables_manager.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/match/score/player_score.h"
#include "game/ui/menus/ui_radial_button.h"

namespace qh {
namespace {

void SetText(const Ref<TextMesh>& text, std::string_view value) {
    ScoreColumns::SetText(text, value);
}

bool LocalPlayerIsReady() {
    const Ref<GameMode> mode = GameMode::Get();
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    // False without a mode or a local avatar, so a caller that gets true may use the local avatar
    // without its own null test.
    return mode && local && mode->IsAvatarReady(local);
}

HandSelect PointingHand() {
    switch (HandController::ActiveLaserPointer()) {
        case HandID::Left: return HandSelect::Left;
        case HandID::Right: return HandSelect::Right;
        default: return HandSelect::Either;
    }
}

bool IsCompletingPress(const Ref<UIRadialButton>& button) {
    return button && button->activatedAction && button->activatedAction->IsRunning();
}

/// The mode's kill goal has been reached; never without a goal.
bool KillGoalReached(int kills) {
    // A goal of 0 counts as none. With a goal of 20, 19 kills give false and 20 give true.
    return GameVariablesManager::IsValid() && GameVariablesManager::KillCount() > 0 &&
           kills >= GameVariablesManager::KillCount();
}

std::string Lives() {
    return std::to_string(std::max(0, HordeSurvivalBase::SharedLives()));
}

}  // namespace

void UIWaitingForPlayersBase::Describe(Type<UIWaitingForPlayersBase>& type) {
    QH_FIELDS(type.Base<UIClientState>(), modeName, mapDisplayName, mapName, timerLabel, timeRemaining, numGamePlayers,
              exitButton, joinButton, joinButton2, waitingForPlayersParent, newPlayerParent);
}

void UIWaitingForPlayersBase::OnCreate() {
    // CreatePanel already runs UIClientState::OnCreate, so an override calls CreatePanel instead
    // of this method, not as well as it.
    CreatePanel();
}

void UIWaitingForPlayersBase::Disable(std::string_view className) {
    Log::Error("[{}] properties not properly defined!  Disabling...", className);
    GetObject().SetActive(false);
}

// Finds the parts not assigned beforehand and sizes the columns. False means a required text is
// missing and the object is already switched off, so the caller must stop. A missing button or
// allow-bots part is only logged, and the later code tests for it.
bool UIWaitingForPlayersBase::CreatePanel(bool markerOnEveryRow) {
    UIClientState::OnCreate();
    if (!modeName || !mapName || !timerLabel || !timeRemaining) {
        Disable("UIWaitingForPlayersBase");
        return false;
    }
    const Ref<Object> self = &GetObject();
    exitButtonParent = GameUtils::FindChild(self, "exit_button");
    if (exitButtonParent) {
        // An assigned exit button wins. Otherwise it is looked for below the parent under the same
        // name, then on the parent itself.
        if (!exitButton) exitButton = GameUtils::FindChild<UIRadialButton>(exitButtonParent, "exit_button");
        if (!exitButton && exitButtonParent->GetComponent<UIRadialButton>()) {
            exitButton = exitButtonParent->GetComponent<UIRadialButton>();
        }
        if (!exitButton) Log::Error("[UIWaitingForPlayersBase] Could not find exit button");
    } else {
        Log::Error("[UIWaitingForPlayersBase] Could not find exit button parent");
    }
    if (!joinButton) {
        joinButton = GameUtils::FindChild<UIRadialButton>(self, "join_button");
        if (!joinButton) Log::Error("[UIWaitingForPlayersBase] Could not find join button");
    }
    if (!joinButton && !joinButton2) Log::Error("[UIWaitingForPlayersBase] Could not find join button(s)");
    // The object named master holds the allow-bots switch. Without it Refresh and the switch test
    // return early; without the collider the switch can be shown but not pressed.
    if (const Ref<Object> master = GameUtils::FindChild(self, "master")) {
        allowBotsParent = master;
        allowBotsCheckmark = GameUtils::FindChild(master, "checkmark");
        if (!allowBotsCheckmark) Log::Error("[UIWaitingForPlayersBase] Could not find allow bots checkmark");
        allowBotsCollider = GameUtils::FindComponentInChild<Collider>(master, "trigger");
        if (!allowBotsCollider) Log::Error("[UIWaitingForPlayersBase] Could not find allow bots collider");
    } else {
        Log::Error("[UIWaitingForPlayersBase] Could not find allow bots parent");
    }
    columns.Initialize(numGamePlayers, markerOnEveryRow);
    return true;
}

void UIWaitingForPlayersBase::SubscribeToEvents() {
    UIClientState::SubscribeToEvents();
    // Only the show event is listened to all the time. The others wait for Show, so a hidden panel
    // gets no kill or round events.
    GameMode::OnShowWaitingForPlayersUI.Subscribe(this, &UIWaitingForPlayersBase::GameMode_OnShowWaitingForPlayers);
}

void UIWaitingForPlayersBase::UnsubscribeFromEvents() {
    UIClientState::UnsubscribeFromEvents();
    GameMode::OnShowWaitingForPlayersUI.Unsubscribe(this, &UIWaitingForPlayersBase::GameMode_OnShowWaitingForPlayers);
    // Also covers a panel detached while still shown. The -1 below makes the next late frame write
    // the time afresh, since a countdown at or above 0 differs from it.
    SubscribeWhileShown(false);
    initialized = false;
    lastSeconds = -1;
}

void UIWaitingForPlayersBase::SubscribeWhileShown(bool subscribe) {
    if (subscribe) {
        AvatarBase::OnKilledOrDied.Subscribe(this, &UIWaitingForPlayersBase::AvatarBase_OnKilledOrDied);
        GameMode::OnRoundStarted.Subscribe(this, &UIWaitingForPlayersBase::GameMode_OnRoundStarted);
        GameMode::OnRoundFinished.Subscribe(this, &UIWaitingForPlayersBase::GameMode_OnRoundFinished);
        GameMode::OnReadyPlayersChanged.Subscribe(this, &UIWaitingForPlayersBase::GameMode_OnReadyPlayersChanged);
        return;
    }
    AvatarBase::OnKilledOrDied.Unsubscribe(this, &UIWaitingForPlayersBase::AvatarBase_OnKilledOrDied);
    GameMode::OnRoundStarted.Unsubscribe(this, &UIWaitingForPlayersBase::GameMode_OnRoundStarted);
    GameMode::OnRoundFinished.Unsubscribe(this, &UIWaitingForPlayersBase::GameMode_OnRoundFinished);
    GameMode::OnReadyPlayersChanged.Unsubscribe(this, &UIWaitingForPlayersBase::GameMode_OnReadyPlayersChanged);
}

void UIWaitingForPlayersBase::GameMode_OnShowWaitingForPlayers(Ref<GameMode> gameMode, bool show) {
    if (!gameMode || gameMode != gameModeParent) return;
    if (show) {
        Refresh();
        Show();
        return;
    }
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    // A hide signal in a running round is not obeyed while the local player is not ready: the
    // panel stays open so that the player can still join.
    if (GameMode::RoundStarted() && local && !gameMode->IsAvatarReady(local)) {
        initialized = false;  // re-labels and re-times itself for the running round
        lastSeconds = -1;
        return;
    }
    Hide();
}

// The subscriptions and the pause block follow a change of visibility only, so that a second show does not
// subscribe twice and hiding a hidden panel does not lift another's block.
void UIWaitingForPlayersBase::Show() {
    const bool wasVisible = isVisible;
    initialized = false;
    roundNotStarted = true;
    UIClientState::Show();
    if (!wasVisible) {
        GameManager::InhibitPausing = true;
        SubscribeWhileShown(true);
    }
    // Outside the visibility test, because OnLateFrame may have taken buttons away since the last
    // show.
    ActivateButtons();
}

void UIWaitingForPlayersBase::Hide() {
    if (!isVisible) return;
    UIClientState::Hide();
    GameManager::InhibitPausing = false;
    SubscribeWhileShown(false);
}

void UIWaitingForPlayersBase::ActivateButtons() {
    GameUtils::SetActiveSelf(exitButtonParent, true);
    if (joinButton) GameUtils::SetActiveSelf(&joinButton->GetObject(), true);
    if (joinButton2) GameUtils::SetActiveSelf(&joinButton2->GetObject(), true);
}

void UIWaitingForPlayersBase::GameMode_OnRoundStarted(Ref<GameMode>) {
    // Set before Refresh, which then hides the allow-bots switch and lets the kill and death
    // counts appear. The buttons are switched on again because the countdown to the start may have
    // removed them.
    roundNotStarted = false;
    Refresh();
    ActivateButtons();
}

void UIWaitingForPlayersBase::Refresh() {
    UIClientState::Refresh();
    // Before a round the board tells how to ready; while one runs, how to join it.
    const bool running = GameMode::RoundStarted();
    GameUtils::SetActiveSelf(waitingForPlayersParent, !running);
    GameUtils::SetActiveSelf(newPlayerParent, running);
    if (!allowBotsParent) return;
    const bool privateRoom = Network::InRoom() && !Network::Client().Room().visible;
    const bool shown = roundNotStarted && privateRoom;
    allowBotsParent->SetActive(shown);
    if (!shown) return;
    const Ref<GameMode> mode = GameMode::Get();
    GameUtils::SetActiveSelf(allowBotsCheckmark, !mode || mode->allowBots);
}

// Flips the mode's setting when the pointing hand aims at the switch and the trigger was pressed.
// It draws nothing itself: true tells OnLateFrame to refresh.
bool UIWaitingForPlayersBase::UpdateAllowBotsCheckmark() {
    const Ref<GameMode> mode = GameMode::Get();
    // lastSeconds must be at least 3, so the setting can't change in the final two seconds, nor
    // while no time has been read and it is still -1.
    if (!allowBotsParent || !allowBotsParent->IsActive() || !allowBotsCollider || lastSeconds < 3 || !mode) {
        return false;
    }
    if (!HandController::PointingAt(PointingHand(), allowBotsCollider)) return false;
    if (!ActionFlowData::OnButton::WasPressed(ActionFlowData::ActionButton::RemoteTrigger)) return false;
    mode->ToggleAllowBots();
    return true;
}

void UIWaitingForPlayersBase::RemoveButtonObject(const Ref<Object>& object, const Ref<UIRadialButton>& button) {
    // A button whose press is still being carried out stays for now. OnLateFrame asks again every
    // frame near zero, so it goes once the action ends.
    if (object && object->IsActiveSelf() && !IsCompletingPress(button)) object->SetActive(false);
}

void UIWaitingForPlayersBase::RemoveButton(const Ref<UIRadialButton>& button) {
    if (button) RemoveButtonObject(&button->GetObject(), button);
}

void UIWaitingForPlayersBase::OnLateFrame() {
    UIClientState::OnLateFrame();
    const bool running = GameMode::RoundStarted();
    // Round time is rounded up, so 0.4 gives 1 second; the waiting time is used as it comes.
    const int seconds = running ? int(std::ceil(GameMode::RoundTimerRemaining())) : GameMode::WaitTimeRemaining();
    bool secondChanged = false;
    if (seconds != lastSeconds) {
        // Show sets roundNotStarted even when a round is running. Clearing it here, ahead of
        // Refresh, gives a panel opened in mid-round the order by kills and its counts.
        if (running) roundNotStarted = false;
        timeRemainingStr = GameUtils::FormatTime(float(seconds));
        SetText(timeRemaining, timeRemainingStr);
        lastSeconds = seconds;
        secondChanged = true;
    }
    const bool toggled = UpdateAllowBotsCheckmark();
    const Ref<GameMode> mode = GameMode::Get();
    // lastAllowBots also catches a change that did not come from this panel's switch. The two
    // branches together refresh at most once per frame.
    if (mode && mode->allowBots != lastAllowBots) {
        lastAllowBots = mode->allowBots;
        Refresh();
    } else if (secondChanged || toggled) {
        Refresh();
    }
    // The removal comes after Refresh, which may switch a join button on again. At 7 seconds the
    // exit button still stands, at 6 it goes, and from 2 down the join buttons go too, so joining
    // stays open longer than leaving.
    if (lastSeconds <= 6) RemoveButtonObject(exitButtonParent, exitButton);
    if (lastSeconds <= 2) {
        RemoveButton(joinButton);
        RemoveButton(joinButton2);
    }
}

void UIWaitingForPlayersBase::SetTimerLabel(bool waitingNotice) {
    const char* term = waitingNotice              ? "ui/quickdraw/waiting"
                       : GameMode::RoundStarted() ? "ui/quickdraw/remaining"
                                                  : "ui/quickdraw/match_begins";
    SetText(timerLabel, Localization::GetLocalizedText(term));
}

void UIWaitingForPlayersBase::BuildSortedPlayers(const FastList<Ref<AvatarBase>>& players, Comparer comparer) {
    sortedPlayers.Clear();
    for (const Ref<AvatarBase>& player : players) {
        if (player) sortedPlayers.Add(player);
    }
    // Without a comparer the local player leads the list before the round, and the kill order
    // applies once it runs. Deathmatch reads the first entry and depends on this.
    if (!comparer) {
        comparer = roundNotStarted ? &UIClientState::SortPlayersByLocalPlayerAlwaysFirst
                                   : &UIClientState::SortPlayersByKillsDeathsName;
    }
    sortedPlayers.Sort(comparer);
}

void UIWaitingForPlayersBase::UpdateScores(const FastList<Ref<AvatarBase>>& players, int numPlayers,
                                           Ref<TextMesh> namesText, Ref<TextMesh> killsText, Ref<TextMesh> deathsText) {
    columns.UpdateScores(players, numPlayers, namesText, killsText, deathsText,
                         {.countsHidden = roundNotStarted, .onlyGivenTexts = true});
}

void UIWaitingForPlayersBase::UpdateScores(const FastList<Ref<AvatarBase>>& players, int numPlayers,
                                           Ref<TextMesh> namesText, Ref<TextMesh> killsText, Ref<TextMesh> deathsText,
                                           Ref<TextMesh> scoresText) {
    columns.UpdateScores(players, numPlayers, namesText, killsText, deathsText, scoresText,
                         {.countsHidden = roundNotStarted, .onlyGivenTexts = true});
}

void UIWaitingForPlayersShootout::Describe(Type<UIWaitingForPlayersShootout>& type) {
    QH_FIELDS(type.Base<UIWaitingForPlayersBase>(), numPlayersPerTeam, LBEMode, blueTeamNames, blueTeamKills,
              blueTeamIndicator, blueJoinButton, redTeamNames, redTeamKills, redTeamIndicator, redJoinButton);
}

void UIWaitingForPlayersShootout::OnCreate() {
    if (!LBEMode) {
        // Assigned before CreatePanel, which fills an empty joinButton with the child named
        // join_button. Blue takes the first slot and red the second.
        if (!joinButton && blueJoinButton) joinButton = blueJoinButton->GetComponent<UIRadialButton>();
        if (!joinButton) Log::Error("[UIWaitingForPlayersShootout] Could not find blue join button");
        if (!joinButton2 && redJoinButton) joinButton2 = redJoinButton->GetComponent<UIRadialButton>();
        if (!joinButton2) Log::Error("[UIWaitingForPlayersShootout] Could not find red join button");
    }
    if (!CreatePanel()) return;
    // Has to follow CreatePanel, which may have found a button. With joinButton empty, the steps
    // that show and remove it pass it by.
    if (LBEMode) joinButton = nullptr;
    if (!blueTeamIndicator || !blueTeamKills || !blueTeamNames || !redTeamIndicator || !redTeamKills || !redTeamNames) {
        Disable("UIWaitingForPlayersShootout");
    }
}

void UIWaitingForPlayersShootout::Refresh() {
    UIWaitingForPlayersBase::Refresh();
    const Ref<GameMode> mode = GameMode::Get();
    if (!mode) return;
    const bool running = GameMode::RoundStarted();
    // The label is written once after each reset of initialized, for instance by Show or by the
    // hide signal that leaves the panel open for a running round.
    if (!initialized) {
        SetTimerLabel();
        initialized = true;
    }
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    // A ready player sees just the button of its own team. Anyone else sees a button for each team
    // with room, so with blue full only red's is on.
    if (LocalPlayerIsReady()) {
        GameUtils::SetActiveSelf(blueJoinButton, local->CurrentTeam() == Team::Blue);
        GameUtils::SetActiveSelf(redJoinButton, local->CurrentTeam() == Team::Red);
    } else {
        GameUtils::SetActiveSelf(blueJoinButton, !GameMode::BlueTeamIsFull());
        GameUtils::SetActiveSelf(redJoinButton, !GameMode::RedTeamIsFull());
    }
    GameUtils::SetActiveSelf(blueTeamIndicator, false);
    GameUtils::SetActiveSelf(redTeamIndicator, false);
    BuildSortedPlayers(mode->BlueTeamPlayers());
    UpdateScores(sortedPlayers, numPlayersPerTeam, blueTeamNames, nullptr, nullptr);
    BuildSortedPlayers(mode->RedTeamPlayers());
    UpdateScores(sortedPlayers, numPlayersPerTeam, redTeamNames, nullptr, nullptr);
    // One text per team carries its total; before the round it is emptied rather than showing 0.
    SetText(blueTeamKills, running ? std::to_string(GameMode::BlueTeamKills()) : std::string());
    SetText(redTeamKills, running ? std::to_string(GameMode::RedTeamKills()) : std::string());
}

void UIWaitingForPlayersShootout::OnLateFrame() {
    UIWaitingForPlayersBase::OnLateFrame();
    // The better team decides: with a goal of 30, totals of 30 and 12 remove both buttons. It runs
    // after the base because Refresh, called from there, can switch them on again.
    if (KillGoalReached(std::max(GameMode::RedTeamKills(), GameMode::BlueTeamKills()))) {
        RemoveButton(joinButton);
        RemoveButton(joinButton2);
    }
}

void UIWaitingForPlayersDeathmatch::Describe(Type<UIWaitingForPlayersDeathmatch>& type) {
    QH_FIELDS(type.Base<UIWaitingForPlayersBase>(), killGoal, playerIndicator, playerIndicatorLineOffset,
              playerJoinButton, namesText, killsText, deathsText);
}

void UIWaitingForPlayersDeathmatch::OnCreate() {
    if (!CreatePanel()) return;
    if (!killGoal) Disable("UIWaitingForPlayersDeathmatch");
}

void UIWaitingForPlayersDeathmatch::Refresh() {
    if (!isVisible) return;
    UIWaitingForPlayersBase::Refresh();
    const Ref<GameMode> mode = GameMode::Get();
    if (!mode) return;
    initialized = true;
    SetTimerLabel();
    // A full game hides the button from a newcomer but not from a player who is already ready.
    GameUtils::SetActiveSelf(playerJoinButton, LocalPlayerIsReady() || !GameMode::GameIsFullOfPlayers());
    GameUtils::SetActiveSelf(playerIndicator, false);
    BuildSortedPlayers(mode->ReadyPlayers());
    UpdateScores(sortedPlayers, numGamePlayers, namesText, killsText, deathsText);
}

void UIWaitingForPlayersDeathmatch::OnLateFrame() {
    UIWaitingForPlayersBase::OnLateFrame();
    // Once the round runs the list is sorted by kills, so the first entry stands for the leader.
    // It is as fresh as the last Refresh, and the list may be empty.
    if (!sortedPlayers.IsEmpty() && sortedPlayers[0] && KillGoalReached(sortedPlayers[0]->Kills())) {
        RemoveButton(joinButton);
    }
}

void UIWaitingForPlayersQuickdraw::Describe(Type<UIWaitingForPlayersQuickdraw>& type) {
    QH_FIELDS(type.Base<UIWaitingForPlayersBase>(), playerIndicator, playerIndicatorLineOffset, playerJoinButton,
              namesText, killsText, deathsText, scoresText);
}

void UIWaitingForPlayersQuickdraw::Refresh() {
    if (!isVisible) return;
    UIWaitingForPlayersBase::Refresh();
    const Ref<GameMode> mode = GameMode::Get();
    if (!mode) return;
    initialized = true;
    // A mode that does not start by itself has no countdown to announce, so the waiting notice
    // replaces the label.
    SetTimerLabel(GameMode::WaitingForPlayers() && !mode->autoStartRound);
    GameUtils::SetActiveSelf(playerJoinButton, LocalPlayerIsReady() || !GameMode::GameIsFullOfPlayers());
    GameUtils::SetActiveSelf(playerIndicator, false);
    BuildSortedPlayers(mode->ReadyPlayers());
    UpdateScores(sortedPlayers, numGamePlayers, namesText, killsText, deathsText, scoresText);
}

void UIWaitingForPlayersQuickdraw::OnLateFrame() {
    UIWaitingForPlayersBase::OnLateFrame();
    const Ref<GameMode> mode = GameMode::Get();
    // Written over the base's time on each frame, since the base puts a number there whenever its
    // second changes.
    if (mode && GameMode::WaitingForPlayers() && !mode->autoStartRound) SetText(timeRemaining, "-- : --");
}

void UIWaitingForPlayersHorde::Describe(Type<UIWaitingForPlayersHorde>& type) {
    QH_FIELDS(type.Base<UIWaitingForPlayersBase>(), playerIndicator, playerIndicatorLineOffset, playerJoinButton,
              namesText, scoreText, revives);
}

// Every row has its two characters before the name, so the names are sized for them.
void UIWaitingForPlayersHorde::OnCreate() {
    CreatePanel(true);
}

void UIWaitingForPlayersHorde::Refresh() {
    UIWaitingForPlayersBase::Refresh();
    const Ref<GameMode> mode = GameMode::Get();
    if (!mode) return;
    initialized = true;
    SetTimerLabel();
    GameUtils::SetActiveSelf(playerJoinButton, !GameMode::GameIsFullOfPlayers());
    GameUtils::SetActiveSelf(playerIndicator, false);
    BuildSortedPlayers(mode->ReadyPlayers(), &UIClientState::SortPlayersByScorePointsName);
    // The marker option must match the one given to CreatePanel, which sized the names for it.
    columns.UpdateNamesAndScores(sortedPlayers, numGamePlayers, namesText, scoreText, {.markerOnEveryRow = true});
    SetText(revives, Lives());
}

void UIWaitingForPlayersSurvival::Describe(Type<UIWaitingForPlayersSurvival>& type) {
    QH_FIELDS(type.Base<UIWaitingForPlayersBase>(), revives, playerIndicator, playerJoinButton, gamePlayers);
}

void UIWaitingForPlayersSurvival::OnCreate() {
    if (!CreatePanel()) return;
    if (!revives) Disable("UIWaitingForPlayersSurvival");
}

void UIWaitingForPlayersSurvival::Refresh() {
    UIWaitingForPlayersBase::Refresh();
    const Ref<GameMode> mode = GameMode::Get();
    if (!mode) return;
    initialized = true;
    SetTimerLabel();
    GameUtils::SetActiveSelf(playerJoinButton, !GameMode::GameIsFullOfPlayers());
    GameUtils::SetActiveSelf(playerIndicator, false);
    BuildSortedPlayers(mode->ReadyPlayers(), &UIClientState::SortPlayersByScorePointsName);
    // The small Survival board uses the same row writer; here the callback supplies the player's
    // score. The returned sum is dropped, as this panel has no team total.
    ScoreColumns::WritePointRows(sortedPlayers, gamePlayers, playerIndicator,
                                 [](const AvatarBase& player) { return std::to_string(player.Score()); });
    SetText(revives, Lives());
}

}  // namespace qh
