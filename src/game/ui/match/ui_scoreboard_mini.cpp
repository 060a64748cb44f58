/*
 * Keeps a small standings board that opens while a controller button is held and fills its texts
 * from the running game mode. Each late frame the base reads the button, opens or closes the board
 * and calls the virtual Refresh when the whole second of the round timer changes. Each board's
 * Refresh runs a base one first, then sorts players into the shared sortedPlayers list and has
 * ScoreColumns write the rows. Round events gate opening through canShow, and spawn and death
 * events gate the button through canPressButton.
 */
#include "game/ui/match/ui_scoreboard_mini.h"

#include "engine/render/components/camera.h"
#include "engine/render/text/text_mesh.h"
#include "game/ai/monsters/monster_soul_sink.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_base.h"
#include "game/core/game_utils.h"
#include "game/flow/general/on_button.h"
#include "game/match/game_mode.h"
#include "game/match/modes/survival.h"
#include "game/match/score/player_score.h"
#include "game/presentation/camera/camera_tracker.h"

namespace qh {
namespace {

void SetText(const Ref<TextMesh>& text, std::string_view value) {
    ScoreColumns::SetText(text, value);
}

std::string Lives() {
    return std::to_string(std::max(0, HordeSurvivalBase::SharedLives()));
}

}  // namespace

void UIScoreBoardMiniBase::Describe(Type<UIScoreBoardMiniBase>& type) {
    QH_FIELDS(type.Base<UIClientState>(), numGamePlayers, playerIndicator, inGameToggleButtonLeft,
              inGameToggleButtonRight);
}

void UIScoreBoardMiniBase::OnCreate() {
    UIClientState::OnCreate();
    // Show moves the object under the UI camera, so its first parent is kept here for Hide to put
    // it back.
    hideParent = GetObject().Parent();
    columns.Initialize(numGamePlayers);
}

void UIScoreBoardMiniBase::SubscribeToEvents() {
    UIClientState::SubscribeToEvents();
    GameMode::OnRoundStarted.Subscribe(this, &UIScoreBoardMiniBase::GameMode_OnRoundStarted);
    GameMode::OnRoundFinished.Subscribe(this, &UIScoreBoardMiniBase::GameMode_OnRoundFinished);
    AvatarBase::OnLocalPlayerSpawned.Subscribe(this, &UIScoreBoardMiniBase::AvatarBase_OnLocalPlayerSpawned);
    // Spawn and respawn share one handler, as both only re-arm the button.
    AvatarBase::OnLocalPlayerRespawned.Subscribe(this, &UIScoreBoardMiniBase::AvatarBase_OnLocalPlayerSpawned);
}

void UIScoreBoardMiniBase::UnsubscribeFromEvents() {
    UIClientState::UnsubscribeFromEvents();
    GameMode::OnRoundStarted.Unsubscribe(this, &UIScoreBoardMiniBase::GameMode_OnRoundStarted);
    GameMode::OnRoundFinished.Unsubscribe(this, &UIScoreBoardMiniBase::GameMode_OnRoundFinished);
    AvatarBase::OnLocalPlayerSpawned.Unsubscribe(this, &UIScoreBoardMiniBase::AvatarBase_OnLocalPlayerSpawned);
    AvatarBase::OnLocalPlayerRespawned.Unsubscribe(this, &UIScoreBoardMiniBase::AvatarBase_OnLocalPlayerSpawned);
    // Show adds this subscription and Hide removes it, so it is dropped here as well for a board
    // that is still open when its events are detached.
    AvatarBase::OnLocalPlayerDied.Unsubscribe(this, &UIScoreBoardMiniBase::AvatarBase_OnLocalPlayerDied);
}

void UIScoreBoardMiniBase::GameMode_OnRoundStarted(Ref<GameMode> gameMode) {
    if (gameMode == gameModeParent) canShow = true;
}

void UIScoreBoardMiniBase::GameMode_OnRoundFinished(Ref<GameMode> gameMode) {
    if (gameMode != gameModeParent) return;
    Hide();
    canShow = false;
}

void UIScoreBoardMiniBase::AvatarBase_OnLocalPlayerSpawned(Ref<AvatarBase>, Vec3, Vec3) {
    canPressButton = true;
}

void UIScoreBoardMiniBase::AvatarBase_OnLocalPlayerDied(Ref<AvatarBase>, Vec3) {
    Hide();
    // OnLateFrame would otherwise open the board again on the next frame while the button stays
    // down. Letting go or a spawn sets this back.
    canPressButton = false;
}

void UIScoreBoardMiniBase::Show() {
    // canShow remembers the answer: the round-start event sets it, and so do these checks for a
    // board that did not get that event, such as one created in mid-round. Once set, they are
    // skipped until the round finishes.
    if (!canShow) {
        const Ref<GameMode> mode = GameMode::Get();
        if (!mode || mode != gameModeParent || mode->serverState() != GameMode::ServerState::RoundStarted) return;
        const bool ready = mode->ReadyPlayers().FindIndex(
                               [](const Ref<AvatarBase>& player) { return player && player->IsLocalPlayer(); }) >= 0;
        if (!ready) return;
        canShow = true;
    }
    if (visibleInGame) return;  // open already: no second subscription
    visibleInGame = true;
    // Keep::LocalPose carries the board's offset over from the old parent to the camera. With no
    // UI camera the board opens where it is.
    if (const Ref<Camera> ui = CameraTracker::ui()) GetObject().SetParent(&ui->GetObject(), Keep::LocalPose);
    UIClientState::Show();
    AvatarBase::OnLocalPlayerDied.Subscribe(this, &UIScoreBoardMiniBase::AvatarBase_OnLocalPlayerDied);
}

void UIScoreBoardMiniBase::Hide() {
    UIClientState::Hide();
    visibleInGame = false;
    // Hide also runs for a closed board, at a round's end for one, and then there is no parent to
    // restore.
    if (GetObject().Parent() != hideParent) GetObject().SetParent(hideParent, Keep::LocalPose);
    AvatarBase::OnLocalPlayerDied.Unsubscribe(this, &UIScoreBoardMiniBase::AvatarBase_OnLocalPlayerDied);
}

void UIScoreBoardMiniBase::Refresh() {
    if (!isVisible) return;
    UIClientState::Refresh();
    GameUtils::SetActiveSelf(playerIndicator, false);
}

void UIScoreBoardMiniBase::BuildSortedPlayers(Comparer comparer, const FastList<Ref<AvatarBase>>* inPlayers) {
    sortedPlayers.Clear();
    const Ref<GameMode> mode = GameMode::Get();
    // With a given list no mode is needed. With neither, sortedPlayers is left empty instead of
    // keeping the previous players.
    if (!inPlayers && !mode) return;
    for (const Ref<AvatarBase>& player : inPlayers ? *inPlayers : mode->ReadyPlayers()) {
        if (player) sortedPlayers.Add(player);
    }
    sortedPlayers.Sort(comparer);
}

void UIScoreBoardMiniBase::OnLateFrame() {
    UIClientState::OnLateFrame();
    const auto button = GameManager::IsLocomotionOnLeftHand() ? inGameToggleButtonLeft : inGameToggleButtonRight;
    const bool held = ActionFlowData::OnButton::IsPressed(button);
    if (!held) {
        // Re-arms after a death closed the board, so the next press opens it.
        canPressButton = true;
    } else if (canPressButton && !visibleInGame) {
        // Show may refuse, in which case visibleInGame stays false and the next frame with the
        // button down asks again.
        Show();
    }
    if (!visibleInGame) return;
    if (!canShow || !held) return Hide();
    // Rounded up, so 59.8 and 59.1 both give 60 and the texts are rebuilt once a second instead of
    // each frame.
    const int seconds = int(std::ceil(GameMode::RoundTimerRemaining()));
    if (seconds == lastSeconds) return;
    lastSeconds = seconds;
    Refresh();
}

void UIScoreBoardDeathmatchMini::Describe(Type<UIScoreBoardDeathmatchMini>& type) {
    QH_FIELDS(type.Base<UIScoreBoardMiniBase>(), timeRemaining, namesText, killsText, deathsText);
}

void UIScoreBoardDeathmatchMini::WriteTime() {
    if (!timeRemaining) return;
    timeRemainingStr = GameUtils::FormatTime(GameMode::RoundTimerRemaining());
    timeRemaining->SetText(timeRemainingStr);
}

void UIScoreBoardDeathmatchMini::Refresh() {
    // The guard is repeated in each override, since a return inside the base Refresh ends only
    // that call and the rest here would still run.
    if (!isVisible) return;
    UIScoreBoardMiniBase::Refresh();
    WriteTime();
    BuildSortedPlayers(&UIClientState::SortPlayersByKillsDeathsName);
    columns.UpdateScores(sortedPlayers, numGamePlayers, namesText, killsText, deathsText);
}

void UIScoreBoardShootoutMini::Describe(Type<UIScoreBoardShootoutMini>& type) {
    QH_FIELDS(type.Base<UIScoreBoardDeathmatchMini>(), numPlayersPerTeam, blueTeamTotalKills, blueTeamNames,
              blueTeamKills, blueTeamDeaths, redTeamTotalKills, redTeamNames, redTeamKills, redTeamDeaths);
}

void UIScoreBoardShootoutMini::Refresh() {
    if (!isVisible) return;
    // One overall text is enough to run the Deathmatch pass over all ready players. With none set
    // only the base step runs, and the time is written further down.
    if (namesText || killsText || deathsText) {
        UIScoreBoardDeathmatchMini::Refresh();
    } else {
        UIScoreBoardMiniBase::Refresh();  // NOLINT(bugprone-parent-virtual-call): no overall columns to fill
    }
    const Ref<GameMode> mode = GameMode::Get();
    if (!mode) return;
    WriteTime();
    // A named local, because BuildSortedPlayers takes the list by address. Each build overwrites
    // sortedPlayers, so the blue rows must be written before the red list is sorted.
    const FastList<Ref<AvatarBase>> blue = mode->BlueTeamPlayers();
    BuildSortedPlayers(&UIClientState::SortPlayersByKillsDeathsName, &blue);
    columns.UpdateScores(sortedPlayers, numPlayersPerTeam, blueTeamNames, blueTeamKills, blueTeamDeaths);
    const FastList<Ref<AvatarBase>> red = mode->RedTeamPlayers();
    BuildSortedPlayers(&UIClientState::SortPlayersByKillsDeathsName, &red);
    columns.UpdateScores(sortedPlayers, numPlayersPerTeam, redTeamNames, redTeamKills, redTeamDeaths);
    SetText(redTeamTotalKills, std::to_string(GameMode::RedTeamKills()));
    SetText(blueTeamTotalKills, std::to_string(GameMode::BlueTeamKills()));
}

void UIScoreBoardQuickdrawMini::Describe(Type<UIScoreBoardQuickdrawMini>& type) {
    QH_FIELDS(type.Base<UIScoreBoardMiniBase>(), timeRemaining, namesText, killsText, deathsText, scoresText);
}

void UIScoreBoardQuickdrawMini::Refresh() {
    if (!isVisible) return;
    UIScoreBoardMiniBase::Refresh();
    if (timeRemaining) {
        timeRemainingStr = GameUtils::FormatTime(GameMode::RoundTimerRemaining());
        timeRemaining->SetText(timeRemainingStr);
    }
    BuildSortedPlayers(&UIClientState::SortPlayersByKillsDeathsName);
    columns.UpdateScores(sortedPlayers, numGamePlayers, namesText, killsText, deathsText, scoresText);
}

void UIScoreBoardHordeMini::Describe(Type<UIScoreBoardHordeMini>& type) {
    QH_FIELDS(type.Base<UIScoreBoardMiniBase>(), timeElapsed, wavesSurvived, teamScore, namesText, scoresText, revives);
}

void UIScoreBoardHordeMini::Refresh() {
    if (!isVisible) return;
    UIScoreBoardMiniBase::Refresh();
    if (!GameMode::IsValid()) return;
    SetText(timeElapsed, GameUtils::FormatTime(GameMode::ElapsedTime()));
    SetText(wavesSurvived, std::to_string(std::max(0, HordeSurvivalBase::WaveID())));
    BuildSortedPlayers(&UIClientState::SortPlayersByKillsDeathsName);
    const int sum = columns.UpdateNamesAndScores(sortedPlayers, numGamePlayers, namesText, scoresText);
    // A negative sum leaves the old total in place.
    if (sum >= 0) SetText(teamScore, std::to_string(sum));
    SetText(revives, Lives());
}

void UIScoreBoardSurvivalMini::Describe(Type<UIScoreBoardSurvivalMini>& type) {
    QH_FIELDS(type.Base<UIScoreBoardMiniBase>(), timeElapsed, wavesSurvived, teamScore, revives, gamePlayers);
}

void UIScoreBoardSurvivalMini::Refresh() {
    if (!isVisible) return;
    UIScoreBoardMiniBase::Refresh();
    if (!GameMode::IsValid()) return;
    BuildSortedPlayers(&UIClientState::SortPlayersByScorePointsName);
    const int sum =
        ScoreColumns::WritePointRows(sortedPlayers, gamePlayers, playerIndicator, [](const AvatarBase& player) {
            const Ref<MonsterSoulSink> sink = player.GetComponent<MonsterSoulSink>();
            // A player without a sink gets a dash, which keeps it apart from one holding 0 souls.
            return sink ? std::to_string(sink->GetNumSouls()) : std::string("-");
        });
    SetText(timeElapsed, GameUtils::FormatTime(GameMode::ElapsedTime()));
    if (GameMode::Get<Survival>()) {
        // The first gate does not count: 0 or 1 opened gives 0, and 4 opened gives 3. Under
        // another mode the text is left as it is.
        SetText(wavesSurvived, std::to_string(std::max(0, Survival::NumGatesOpened() - 1)));
    }
    SetText(teamScore, std::to_string(sum));
    SetText(revives, Lives());
}

}  // namespace qh
