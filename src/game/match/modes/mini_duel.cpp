/*
 * Runs duels that start once enough players are ready and end when all but one of their number
 * have been killed. The master moves the round on: the last ready player starts it, and after a
 * random delay a message opens the shooting. Each client handles the waiting display, the sounds
 * and its own avatar's right to shoot. After the round each ready client withdraws its avatar, so
 * the next duel waits for players to get ready again.
 */
#include "game/match/modes/mini_duel.h"

#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/net/network.h"
#include "engine/scene/time.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/match/game_variables_manager.h"

namespace qh {

void MiniDuel::Describe(Type<MiniDuel>& type) {
    QH_FIELDS(type.Base<GameMode>(), numDuelists, delayBeforeShooting, respawnDelaySecs, delayBeforeShowingWaitingSecs,
              showWaitingForDuelistsActions, hideWaitingForDuelistsActions, startDuelActions, bothPlayersReady,
              clockStrike, playerWon, playerDefeated);
    type.Remote("OnMiniGameMessage", &MiniDuel::OnMiniGameMessage, Sender::Master);
}

void MiniDuel::OnCreate() {
    currentType = GameModeType::MiniDuel;
    GameMode::OnCreate();
}

void MiniDuel::ActivateGameMode() {
    GameMode::ActivateGameMode();
    currentType = GameModeType::MiniDuel;
    // Set after the base's activation, so these values stand whatever it sets. AddReadyPlayer
    // starts the round instead, and the dead are not respawned automatically, since OnRoundOver
    // tells the loser by the local avatar being dead.
    autoStartRound = false;
    autoRestartRound = true;
    autoRespawnPlayers = false;
}

bool MiniDuel::CheckEndRound() {
    // With 2 duelists one kill ends the round, with 3 it takes two; who made the kills does not
    // matter.
    return Network::IsMasterClient() && TotalKills() >= numDuelists - 1;
}

bool MiniDuel::LocalAvatarReady() const {
    return IsAvatarReady(AvatarPlayer::GetLocalAvatar());
}

void MiniDuel::PlayGlobalSound(const SoundRef& sound) const {
    if (globalSoundLocation) {
        sound.PlayAt(globalSoundLocation->Position());
    } else {
        sound.Play();
    }
}

void MiniDuel::OnRequestRespawn(int viewID, int teamIdx, int currentSpawnIdx) {
    const Ref<GameManager> game = GameManager::Instance();
    // With colocation the avatar is found by its view ID alone, and the requested team and spawn
    // index go unused.
    if (!game || !game->EnableColocation) return GameMode::OnRequestRespawn(viewID, teamIdx, currentSpawnIdx);
    if (const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(viewID)) {
        avatar->ForceRespawnPlayer(respawnDelaySecs, false, true, SpawnGroup::Undefined);
    }
}

// Waiting.

void MiniDuel::OnWaitingForPlayers() {
    GameMode::OnWaitingForPlayers();
    // Waiting announced again starts the delay over, leaving one display pending.
    CancelCalls(&MiniDuel::DelayedWaitingSetup);
    CallAfter(delayBeforeShowingWaitingSecs, &MiniDuel::DelayedWaitingSetup);
}

void MiniDuel::DelayedWaitingSetup() {
    ShowWaitingForDuelists(true);
}

void MiniDuel::ShowWaitingForDuelists(bool show) {
    const Ref<ActionFlow>& stopping = show ? hideWaitingForDuelistsActions : showWaitingForDuelistsActions;
    const Ref<ActionFlow>& starting = show ? showWaitingForDuelistsActions : hideWaitingForDuelistsActions;
    // The opposite flow stops first, so that showing and hiding do not run against each other.
    if (stopping) stopping->StopActions();
    if (starting) starting->RestartActions();
}

void MiniDuel::AddReadyPlayer(Ref<AvatarBase> avatar) {
    GameMode::AddReadyPlayer(avatar);
    // Checked after the base has handled the player, so the last one needed counts. The state
    // check keeps someone who gets ready during a round from starting it again.
    if (Network::IsMasterClient() && serverState() == ServerState::WaitingForPlayers &&
        ReadyPlayers().Count() == numDuelists) {
        SetServerState(ServerState::RoundStarted);
    }
}

void MiniDuel::RemoveReadyPlayer(Ref<AvatarBase> avatar, bool disconnecting) {
    GameMode::RemoveReadyPlayer(avatar, disconnecting);
    // With 2 duelists, one dropping out mid-round ends it without a kill. Once the state has moved
    // on, withdrawals no longer end anything.
    if (Network::IsMasterClient() && serverState() == ServerState::RoundStarted &&
        ReadyPlayers().Count() < numDuelists) {
        EndTheRound();
    }
}

// The duel.

void MiniDuel::OnRoundStart() {
    GameMode::OnRoundStart();
    // A display still to come from the wait would stand over the duel.
    CancelCalls(&MiniDuel::DelayedWaitingSetup);
    ShowWaitingForDuelists(false);
    PlayGlobalSound(bothPlayersReady);
    // Only the master draws the delay, so all clients get the same moment to shoot.
    if (!Network::IsMasterClient()) return;
    CancelCalls(&MiniDuel::DelayedStartDuel);
    CallAfter(Random::Range(delayBeforeShooting.x, delayBeforeShooting.y), &MiniDuel::DelayedStartDuel);
}

void MiniDuel::DelayedStartDuel() {
    if (HasView()) netView->Call(&MiniDuel::OnMiniGameMessage, To::AllViaServer, MiniGameMsg::StartDuel);
}

void MiniDuel::OnMiniGameMessage(MiniGameMsg msg) {
    switch (msg) {
        case MiniGameMsg::StartDuel:
            // The sound and the flow run for everyone, but a client whose avatar is not ready
            // stays unable to shoot.
            if (LocalAvatarReady()) allowShooting = true;
            PlayGlobalSound(clockStrike);
            Log::Error("[MINIDUEL] calling startDuelActions! {}", Time::Now());
            if (startDuelActions) startDuelActions->RestartActions();
            break;
        case MiniGameMsg::DisableShooting:
            if (LocalAvatarReady()) allowShooting = false;
            break;
        default: Log::Warning("[MiniDuel] unknown message {}", int(msg));
    }
}

void MiniDuel::OnRegisterKill(Ref<Damageable> /*killer*/, Ref<Damageable> /*target*/, WeaponType /*killWeapon*/,
                              float /*scoreMultiplier*/) {
    // A kill registered after the round is over must not change its total.
    if (serverState() == ServerState::RoundOver) return;
    ++Data().totalKills;
    GameVariablesManager::SetRedTeamKills(0);
    GameVariablesManager::SetBlueTeamKills(0);
    GameVariablesManager::SetTotalKills(Data().totalKills);
}

void MiniDuel::OnRoundOver() {
    GameMode::OnRoundOver();
    // Whoever stepped away during the round is no longer ready, and must not keep the draw into the next one; nor may
    // a draw still to come strike after this round.
    allowShooting = false;
    CancelCalls(&MiniDuel::DelayedStartDuel);
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    // A player who was not ready hears neither result and has no readiness to withdraw.
    if (!local || !IsAvatarReady(local)) return;
    PlayGlobalSound(local->IsDead() ? playerDefeated : playerWon);
    if (HasView()) netView->Call(&GameMode::SetAvatarReady, To::All, local->ViewID(), false, Team::Undefined, true);
}

}  // namespace qh
