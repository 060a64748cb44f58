// The round's state machine: the master decides each transition, and every
// client runs the same handlers.

#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/net/network.h"
#include "engine/scene/time.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/game_variables_manager.h"
#include "game/match/score/score_counter_manager.h"

namespace qh {

// Drives the cycle from waiting to a running round, to round over and back to waiting. On the
// master, OnFrame tests deadlines, time and kills, and calls SetServerState, which sends the new
// state and also stores it locally at once, so the next frame does not decide the same transition
// again. OnSetServerState then runs on each client, the master included, when the call comes back
// from the server; it runs the round handlers, sets the real deadlines and switches the UI state.
// OnFrame also derives the countdown and round timers that every client shows.
void GameMode::SetServerState(ServerState value) {
    if (Network::IsMasterClient()) {
        SyncServerState(value);
        // The round's handlers run here only when the transition returns from the
        // server. Until then neither the last round's clock nor its kills may end
        // this one.
        if (value == ServerState::RoundStarted) {
            data->ClearRoundKills();
            data->startTime = 0.0f;
            data->startTimeKnown = false;
        }
    }
    data->serverState = value;
}

void GameMode::SyncServerState(ServerState nextState) {
    if (!Network::IsMasterClient()) return;
    // Provisional deadlines. The master's state changes before the call returns, so an old
    // deadline already in the past would trigger the following transition on the next frame.
    // OnSetServerState replaces the relevant one with the configured delay.
    data->timeUntilStart = SystemTime() + 10.0f;
    data->timeUntilRestart = SystemTime() + 10.0f;
    if (HasView()) netView->Call(&GameMode::OnSetServerState, To::AllViaServer, int(nextState));
}

void GameMode::OnFrame() {
    if (theGameMode != this || data->serverState == ServerState::Undefined) return;
    const float now = SystemTime();

    // The total only ever rises here, and only while a round's kills are being counted.
    if (data->countingRoundKills) data->totalKills = std::max(data->totalKills, data->HighestRoundKills());
    if (Network::IsMasterClient()) {
        switch (data->serverState) {
            case ServerState::WaitingForPlayers:
                if (autoStartRound && now >= data->timeUntilStart) SetServerState(ServerState::RoundStarted);
                break;
            case ServerState::RoundStarted:
                if (CheckTimeOut() || CheckEndRound()) EndTheRound();
                break;
            case ServerState::RoundOver:
                if (autoRestartRound && now >= data->timeUntilRestart) SetServerState(ServerState::WaitingForPlayers);
                break;
            default: break;
        }
    }

    // Read again after the switch, since the master may just have changed the state and the timers
    // below must follow the new one.
    const ServerState state = data->serverState;
    // Without automatic start the deadline moves along with the clock, so the countdown stays at
    // its full length.
    if (state == ServerState::WaitingForPlayers && !autoStartRound) data->timeUntilStart = now + delayBeforeStartSecs;
    if (state == ServerState::WaitingForPlayers) {
        // Taking off a quarter second before rounding up lets the display reach zero slightly
        // early: 5.2 seconds left shows 5, and 0.2 shows 0.
        waitTimeRemainingSecs = std::max(0, CeilToInt(data->timeUntilStart - now - 0.25f));
    } else if (state == ServerState::RoundOver) {
        waitTimeRemainingSecs = CeilToInt(data->timeUntilRestart - now - 0.25f);
    } else {
        waitTimeRemainingSecs = 0;
    }

    GameManager::InhibitLeaving = false;
    if (state == ServerState::RoundStarted) {
        if (timerPaused) {
            // Moving the start forward by the frame's time keeps now minus startTime still, so a
            // pause of two seconds costs the round nothing.
            data->startTime += Time::Delta();
        } else {
            data->elapsedTime += Time::Delta();
        }
        roundTimer = now - data->startTime;
        roundTimerRemaining = defaultRoundTimeoutSecs;
        // Until the start time is known, the full round length is shown instead of a figure worked
        // out from a cleared startTime.
        if (data->startTimeKnown) {
            roundTimerRemaining = std::max(0.0f, defaultRoundTimeoutSecs - (now - data->startTime));
        }
        // With a 300 second round started at 100, a clock of 396 leaves 4 seconds and sets the
        // flag. It is cleared at the top of each frame, so it holds only in the last six seconds
        // of a running round.
        GameManager::InhibitLeaving = roundTimerRemaining < 6.0f;
    } else {
        roundTimer = 0.0f;
        roundTimerRemaining = defaultRoundTimeoutSecs;
    }
    GameVariablesManager::SetRoundTimer(roundTimer);
    GameVariablesManager::SetRoundTimerRemaining(roundTimerRemaining);
}

bool GameMode::CheckTimeOut() {
    if (!Network::IsMasterClient() || !enableGameTimeout || !RoundStartedHere()) return false;
    // SetServerState zeroes startTime while the transition is under way. Without the
    // startTimeKnown test, a clock already past the round length would end the new round at once.
    if (!data->startTimeKnown || SystemTime() < data->startTime + defaultRoundTimeoutSecs) return false;
    Log::Info("[GameMode] ROUND TIMED OUT");
    return true;
}

bool GameMode::RoundStartedHere() const {
    return data->serverState == ServerState::RoundStarted;
}

void GameMode::OnSetServerState(int nextState) {
    // The number arrives over the network, so it is checked before the cast. The test relies on
    // Undefined being the lowest state and RoundOver the highest.
    if (nextState < int(ServerState::Undefined) || nextState > int(ServerState::RoundOver)) {
        Log::Warning("[GameMode] ignoring unknown server state {}", nextState);
        return;
    }
    data->serverState = ServerState(nextState);
    switch (data->serverState) {
        case ServerState::RoundOver:
            OnRoundOver();
            data->timeUntilRestart = SystemTime() + delayToShowScoresSecs;
            CallAfter(2.95f, &GameMode::ShowScoreboardAfterRound);
            break;
        case ServerState::RoundStarted:
            OnRoundStart();
            SetClientUIState(ClientUIState::StartRound);
            break;
        case ServerState::WaitingForPlayers:
            ResetGameMode();
            data->timeUntilStart = SystemTime() + delayBeforeStartSecs;
            SetClientUIState(ClientUIState::WaitingForPlayers);
            OnGameModeRestarted.Raise(this);
            break;
        default: break;
    }
}

void GameMode::SyncKillCounts() {
    if (!Network::IsMasterClient() || !HasView()) return;
    netView->CallByName("SendGameModeMessage", To::Others,
                        {Value(int(NetworkMsg::SyncKills)), Value(data->redTeamKills), Value(data->blueTeamKills)});
}

void GameMode::ShowScoreboardAfterRound() {
    SetClientUIState(ClientUIState::Scoreboard);
}

void GameMode::EndTheRound() {
    if (data->serverState == ServerState::RoundOver) return;
    // Sent ahead of the state change, so the final kill counts are on their way before clients are
    // told that the round is over.
    SyncKillCounts();
    respawnMode = RespawnMode::Hold;
    SetServerState(ServerState::RoundOver);
}

void GameMode::OnRoundStart() {
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    // This only logs. The clock, scores and flows below are set up whether or not the local avatar
    // is ready.
    if (!IsAvatarReady(local)) Log::Info("[{}] local avatar ignoring message: OnRoundStart", EnumName(currentType));
    data->startTime = SystemTime();
    data->startTimeKnown = true;
    data->elapsedTime = 0.0f;
    RunFlow(roundStartedActions, false);
    GameVariablesManager::ResetMatch();
    if (const Ref<GameManager> game = GameManager::Instance()) game->OnStartRound();
    ScoreCounterManager::ResetScore();
    // Cleared before counting is switched on, or OnFrame would carry the last round's highest
    // count into totalKills.
    data->ClearRoundKills();
    data->countingRoundKills = true;
    OnRoundStarted.Raise(this);
    data->currentSpawnGroup = roundStartSpawnGroup;

    if (!Network::IsMasterClient()) return;
    // Comes before the copy below, so that bots despawned as surplus need not be started. Bots
    // spawned here join through their own delayed ready call instead.
    ValidateTeams();
    if (!autoRespawnPlayers) return;
    const FastList<Ref<AvatarBase>> ready = data->readyPlayers;
    for (const Ref<AvatarBase>& avatar : ready) {
        if (avatar) avatar->OnStartRound(true, false, Team::Undefined, Random::Range(0.45f, 0.55f));
    }
}

void GameMode::OnRoundOver() {
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    const bool localReady = IsAvatarReady(local);
    if (!localReady) Log::Info("[{}] local avatar ignoring message: OnRoundOver", EnumName(currentType));
    ApplyMatchXP();
    // IsAvatarReady is false for a null avatar, so localReady also guards each use of local here
    // and in the next line.
    const auto stats = localReady ? local->GetProps<GameModeStats>() : nullptr;
    GameVariablesManager::SetLocalPlayerWon(localReady && local->CurrentTeam() == CheckLeadingTeam());
    GameVariablesManager::SetLocalPlayerKills(stats ? stats->Kills() : 0);
    GameVariablesManager::SetGameOver(true);
    RunFlow(roundOverActions, false);
    OnRoundFinished.Raise(this);
    // Set before the master ends the round for each avatar, since those calls may respawn them.
    data->currentSpawnGroup = roundOverSpawnGroup;

    if (!Network::IsMasterClient() || !autoRespawnPlayers) return;
    // An undefined group for the end of the round means that avatars are not respawned, though
    // OnEndRound is still called for them.
    const bool respawn = roundOverSpawnGroup != SpawnGroup::Undefined;
    const FastList<Ref<AvatarBase>> ready = data->readyPlayers;
    for (const Ref<AvatarBase>& avatar : ready) {
        if (avatar) avatar->OnEndRound(respawn, 3.0f);
    }
}

void GameMode::OnWaitingForPlayers() {
    if (Network::IsMasterClient()) {
        // A copy is walked because DespawnBot leads to removals from readyPlayers.
        const FastList<Ref<AvatarBase>> ready = data->readyPlayers;
        for (const Ref<AvatarBase>& avatar : ready) {
            if (avatar && avatar->IsBot()) DespawnBot(avatar);
        }
    }
    RunFlow(waitingForPlayersActions, false);
}

void GameMode::SetClientUIState(ClientUIState nextState) {
    clientUIState = nextState;
    switch (nextState) {
        case ClientUIState::WaitingForPlayers:
            HideScoreboards();
            OnShowWaitingForPlayersUI.Raise(this, true);
            // This UI state is more than display: on the master it also despawns the ready bots,
            // and on every client it runs the waiting flow.
            OnWaitingForPlayers();
            break;
        case ClientUIState::StartRound:
            OnShowWaitingForPlayersUI.Raise(this, false);
            OnShowStartRoundUI.Raise(this, true);
            break;
        case ClientUIState::Scoreboard:
            HideScoreboards();
            OnShowWaitingForPlayersUI.Raise(this, false);
            OnShowScoreboardUI.Raise(this, ScoreboardType::EndRound, true);
            break;
        case ClientUIState::InGameScoreboard:
            // Asking for this board outside a running round stores the state but raises no event.
            if (RoundStartedHere()) OnShowScoreboardUI.Raise(this, ScoreboardType::InGame, true);
            break;
        default: OnHideClientUI.Raise(this); break;
    }
}

void GameMode::HideScoreboards() {
    OnShowScoreboardUI.Raise(this, ScoreboardType::EndRound, false);
    OnShowScoreboardUI.Raise(this, ScoreboardType::InGame, false);
}

}  // namespace qh
