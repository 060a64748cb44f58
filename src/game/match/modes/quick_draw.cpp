/*
 * Runs a series of duels in which the master decides and the other clients follow its messages.
 * OnRoundStart gives each ready player fresh lives; the master then pairs two players, sends
 * SetDuelists and after it StartDuel. A duelist's death goes through OnRegisterKill, which takes a
 * life on the owner's client and, a moment later, has the master send DuelOutcome. A DuelFinished
 * message makes the master either end the round or pick the next two. These steps share the stored
 * view ids, the avatars and currentDuelState, so the pair has to be stored before a duel starts.
 */
#include "game/match/modes/quick_draw.h"

#include "engine/base/text/log.h"
#include "engine/net/network.h"
#include "engine/scene/time.h"
#include "game/app/game_manager.h"
#include "game/app/game_metrics.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/hands/hand_controller.h"
#include "game/match/game_mode_stats.h"
#include "game/match/game_variables_manager.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/ui/match/ui_quick_draw.h"

namespace qh {
namespace {

// The flows are optional settings, so an unset one is skipped and callers need no check of their
// own.
void Restart(const Ref<ActionFlow>& flow) {
    if (flow) flow->RestartActions();
}

void Stop(const Ref<ActionFlow>& flow) {
    if (flow) flow->StopActions();
}

/// A duelist of that view was named and is no longer among the room's players.
bool Gone(int viewID) {
    return viewID != -1 && !AvatarPlayer::FindPlayer(viewID);
}

// A plain range test, which holds as long as the DuelState values stay contiguous from
// NotInitialized to Intermission. A new state has to go between those two, or this bound has to
// move.
bool IsKnownDuelState(QuickDraw::DuelState state) {
    return state >= QuickDraw::DuelState::NotInitialized && state <= QuickDraw::DuelState::Intermission;
}

}  // namespace

void QuickDraw::Describe(Type<QuickDraw>& type) {
    QH_FIELDS(type.Base<GameMode>(), startingLives, duelSetupAction, duelFinishedAction, duelIntermissionAction,
              duelistLeaveAction, scoreboard, winLoseScoreboard, outcomeScoreboard);
    // The two remotes differ in who may send them. The state for a new player is limited to the
    // master here, so its body checks the duel state and not the sender.
    type
        // The owner of the eliminated avatar sends it, whoever is master; the receiver checks that.
        .Remote("EliminatePlayer", &QuickDraw::EliminatePlayer, Sender::Anyone)
        .Remote("OnInitStateForNewPlayer", &QuickDraw::OnInitStateForNewPlayer, Sender::Master);
}

// The static queries.

Ref<AvatarBase> QuickDraw::Duelist1() {
    const Ref<QuickDraw> mode = GetQuickDraw();
    return mode ? mode->duelist1 : nullptr;
}

Ref<AvatarBase> QuickDraw::Duelist2() {
    const Ref<QuickDraw> mode = GetQuickDraw();
    return mode ? mode->duelist2 : nullptr;
}

int QuickDraw::Duelist1ViewID() {
    const Ref<QuickDraw> mode = GetQuickDraw();
    return mode ? mode->duelist1ViewID : -1;
}

int QuickDraw::Duelist2ViewID() {
    const Ref<QuickDraw> mode = GetQuickDraw();
    return mode ? mode->duelist2ViewID : -1;
}

bool QuickDraw::CheckLocalPlayerWonMatch() {
    const Ref<QuickDraw> mode = GetQuickDraw();
    if (!mode) return false;
    Ref<AvatarBase> survivor;
    int survivors = 0;
    for (const Ref<AvatarBase>& avatar : mode->ReadyPlayers()) {
        // An avatar whose lives cannot be read counts as out, because LivesOf gives 0 for it.
        if (!avatar || LivesOf(avatar) < 1) continue;
        survivor = avatar;
        ++survivors;
    }
    // The count is tested first: with no survivor the reference is still null, and the short
    // circuit keeps it from being used.
    return survivors == 1 && survivor->IsLocalPlayer();
}

bool QuickDraw::IsDuelist(int viewID) const {
    return viewID != -1 && (viewID == duelist1ViewID || viewID == duelist2ViewID);
}

bool QuickDraw::IsDuelist(Ref<AvatarBase> avatar) const {
    return avatar && IsDuelist(avatar->ViewID());
}

// Sides are told apart by view id, but the stored avatar is returned. It can be null for a valid
// duelist when the other avatar was not found.
Ref<AvatarBase> QuickDraw::GetOtherDuelist(Ref<AvatarBase> avatar) const {
    if (!IsDuelist(avatar)) return nullptr;
    return avatar->ViewID() == duelist1ViewID ? duelist2 : duelist1;
}

int QuickDraw::LivesOf(const Ref<AvatarBase>& avatar) {
    // A null avatar and one without stats both give 0, the same answer as for an eliminated
    // player, so neither is paired again nor counted as a survivor.
    const auto stats = avatar ? avatar->GetProps<GameModeStats>() : nullptr;
    return stats ? stats->LivesRemaining() : 0;
}

// Life cycle.

void QuickDraw::OnCreate() {
    currentType = GameModeType::QuickDraw;
    GameMode::OnCreate();
}

void QuickDraw::OnEnable() {
    GameMode::OnEnable();
    GameManager::OnPreSceneLoad.Subscribe(this, &QuickDraw::OnPreSceneLoad);
}

void QuickDraw::OnDisable() {
    GameManager::OnPreSceneLoad.Unsubscribe(this);
    GameMode::OnDisable();
}

void QuickDraw::OnPreSceneLoad() {
    // The weapons flag belongs to the GameManager and not to this mode. Activation, deactivation
    // and the start of a round all switch it off here, so it is switched on again before the next
    // scene loads.
    SetWeaponsEnabled(true);
}

void QuickDraw::SetWeaponsEnabled(bool enabled) {
    if (const Ref<GameManager> game = GameManager::Instance()) game->EnableWeapons = enabled;
}

void QuickDraw::ActivateGameMode() {
    GameMode::ActivateGameMode();
    // Dropping the subscription first leaves exactly one in place when the mode is activated twice
    // in a row.
    AvatarBase::OnLocalPlayerSpawned.Unsubscribe(this);
    AvatarBase::OnLocalPlayerSpawned.Subscribe(this, &QuickDraw::OnLocalPlayerSpawned);
    // OnFrame takes this over while players are awaited and turns it on once two are ready.
    autoStartRound = false;
    SetWeaponsEnabled(false);
}

void QuickDraw::ResetGameMode() {
    GameMode::ResetGameMode();
    duelRound = 0;
    UpdateScoreboard();
}

void QuickDraw::DeactivateGameMode() {
    GameMode::DeactivateGameMode();
    AvatarBase::OnLocalPlayerSpawned.Unsubscribe(this);
    SetWeaponsEnabled(false);
}

void QuickDraw::OnLocalPlayerSpawned(Ref<AvatarBase> /*avatar*/, Vec3 /*position*/, Vec3 /*forward*/) {
    UpdateScoreboard();
}

void QuickDraw::UpdateScoreboard() {
    if (scoreboard) scoreboard->UpdateScoreboard();
}

void QuickDraw::OnFrame() {
    // A QuickDraw that is not the active mode does nothing, so it cannot start or end a round that
    // belongs to another mode.
    if (Get() != this || serverState() == ServerState::Undefined) return;
    // Set ahead of the base's frame, so that the base works with this frame's count: one ready
    // player gives false, two give true.
    if (serverState() == ServerState::WaitingForPlayers) autoStartRound = ReadyPlayers().Count() > 1;
    GameMode::OnFrame();
    // Catches a ready list that shrank without anyone leaving the room; OnPlayerLeftRoom handles
    // departures. Only the master may end the round.
    if (Network::IsMasterClient() && serverState() == ServerState::RoundStarted && ReadyPlayers().Count() < 2) {
        EndTheRound();
    }
}

void QuickDraw::EndTheRound() {
    GameMode::EndTheRound();
    // The stand-off flow would otherwise run on into a round that is already over.
    Stop(duelSetupAction);
}

std::string QuickDraw::GetOutcome() {
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    return local && winners.Contains(local) ? "Won Duel" : "Lost Duel";
}

bool QuickDraw::OnEnableShooting(bool enable, Ref<AvatarBase> shooter) {
    // Membership of the pair comes first, so a spectator or a null shooter is refused without
    // asking the base.
    return IsDuelist(shooter) && GameMode::OnEnableShooting(enable, shooter);
}

// Messages.

bool QuickDraw::OnGameModeMessage(int msg, int parm0, int parm1, int parm2) {
    // The base sees the message first. What it handles never reaches the switch, and the
    // scoreboard is not refreshed for it.
    if (GameMode::OnGameModeMessage(msg, parm0, parm1, parm2)) return true;
    switch (QuickDrawMsg(msg)) {
        case QuickDrawMsg::SetDuelists:
            // A message that did not come from the master is dropped, but it still counts as
            // handled: the method goes on to return true, as it does for the other codes of this
            // mode.
            if (SentByMaster("SetDuelists")) SetDuelists(parm0, parm1);
            break;
        case QuickDrawMsg::StartDuel:
            if (SentByMaster("StartDuel")) StartDuel(parm0, parm1);
            break;
        case QuickDrawMsg::DuelFinished:
            if (SentByMaster("DuelFinished")) OnDuelFinished();
            break;
        // Accepted so that it is not reported as unknown; it has no effect beyond the scoreboard
        // refresh below.
        case QuickDrawMsg::MatchOverResults: break;
        case QuickDrawMsg::DuelOutcome:
            if (SentByMaster("DuelOutcome")) OnDuelOutcome();
            break;
        default: return false;
    }
    UpdateScoreboard();
    return true;
}

void QuickDraw::SetDuelists(int viewID1, int viewID2) {
    // The ids are stored beside the avatars because IsDuelist and the check for a departed duelist
    // compare ids, which still work when an avatar is null.
    duelist1ViewID = viewID1;
    duelist2ViewID = viewID2;
    duelist1 = AvatarBase::FindAvatar(viewID1);
    duelist2 = AvatarBase::FindAvatar(viewID2);
    Log::Info("[QuickDraw] Duelists: {} vs {}", AvatarBase::FindName(viewID1), AvatarBase::FindName(viewID2));
}

// The pairing.

bool QuickDraw::SelectNextDuelists(bool forceAll) {
    // Other clients answer true, so that a caller does not take "not the master" for "no pair
    // possible" and end the round.
    if (!Network::IsMasterClient()) return true;
    leastPlayedDuelists.Clear();
    for (const Ref<AvatarBase>& avatar : ReadyPlayers()) {
        // The round's start passes forceAll because each client is only then writing its own
        // player's new lives, and the master may not have them yet.
        if (avatar && (forceAll || LivesOf(avatar) > 0)) leastPlayedDuelists.Add(avatar);
    }
    // The sort keeps the shuffled order among equals, so ties go at random. A late joiner's weight is not counted.
    leastPlayedDuelists.Shuffle();
    // The difference sorts ascending: with 2, 0 and 1 duels played, the players with 0 and 1 come
    // first and are paired. Missing stats count as 0 duels.
    leastPlayedDuelists.Sort([](const Ref<AvatarBase>& a, const Ref<AvatarBase>& b) {
        const auto left = a->GetProps<GameModeStats>();
        const auto right = b->GetProps<GameModeStats>();
        return (left ? left->DuelsPlayed() : 0) - (right ? right->DuelsPlayed() : 0);
    });
    if (leastPlayedDuelists.Count() < 2) return false;
    Ref<AvatarBase> first = leastPlayedDuelists[0];
    Ref<AvatarBase> second = leastPlayedDuelists[1];
    // A ready list that holds the same avatar twice must not produce a duel of a player against
    // himself.
    if (first == second) return false;
    // If the last pair was A and B, then A with C becomes C with A, and C with B becomes B with C.
    // A pair that already has its returning player on the new side stays as it is.
    if (first == lastDuelist1 || second == lastDuelist2) std::swap(first, second);
    // The master stores the pair itself before sending it, since its callers use the ids and
    // avatars as soon as this method returns.
    duelist1 = first;
    duelist2 = second;
    duelist1ViewID = first->ViewID();
    duelist2ViewID = second->ViewID();
    lastDuelist1 = first;
    lastDuelist2 = second;
    AdvanceGameMode(int(QuickDrawMsg::SetDuelists), duelist1ViewID, duelist2ViewID);
    return true;
}

// The series and its duels.

void QuickDraw::OnRoundStart() {
    GameMode::OnRoundStart();
    GameMetrics::QuickdrawMatchStarted();
    SetWeaponsEnabled(false);
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    // Each client resets the stats of its own player, and just when that player is ready. The
    // reset comes before the lives are set, so that it cannot wipe them.
    if (local && IsAvatarReady(local)) {
        if (const auto stats = local->GetProps<GameModeStats>()) {
            stats->ResetData(false);
            stats->SetLivesRemaining(startingLives);
            stats->MarkDirty();
        }
        local->ResetSyncTime();
    }
    UpdateScoreboard();
    if (!Network::IsMasterClient()) return;
    if (!SelectNextDuelists(true)) {
        EndTheRound();
        return;
    }
    // Has to follow the SetDuelists message that SelectNextDuelists sent, because StartDuel works
    // from the stored pair and ignores the ids it is given.
    AdvanceGameMode(int(QuickDrawMsg::StartDuel), duelist1ViewID, duelist2ViewID);
}

void QuickDraw::RespawnDuelist(const Ref<AvatarBase>& duelist, SpawnGroup group, float delaySecs) {
    if (duelist) duelist->ForceRespawnPlayer(delaySecs, false, false, group);
}

void QuickDraw::StartDuel(int /*duelist1ViewID*/, int /*duelist2ViewID*/) {
    if (serverState() != ServerState::RoundStarted) return;
    currentDuelState = DuelState::Setup;
    if (Network::IsMasterClient()) {
        // Normal covers just the two respawn requests. Hold then stays in force for the duel,
        // until OnDuelIntermission sets Normal again.
        respawnMode = RespawnMode::Normal;
        RespawnDuelist(duelist1, SpawnGroup::All, 0.25f);
        RespawnDuelist(duelist2, SpawnGroup::All, 0.25f);
        respawnMode = RespawnMode::Hold;
    }
    if (outcomeScoreboard) outcomeScoreboard->ShowVersus(duelist1, duelist2);
    ++duelRound;
    Restart(duelSetupAction);
    currentDuelState = DuelState::Started;
}

void QuickDraw::OnRegisterKill(Ref<Damageable> killer, Ref<Damageable> target, WeaponType killWeapon,
                               float scoreMultiplier) {
    GameMode::OnRegisterKill(killer, target, killWeapon, scoreMultiplier);
    const Ref<AvatarBase> dead = target.As<AvatarBase>();
    if (!dead || serverState() == ServerState::RoundOver || !IsDuelist(dead)) return;
    // Every client that registers the kill gets here, but the life is taken by the avatar's owner
    // alone, so one death costs one life.
    if (dead->IsMine()) {
        if (const auto stats = dead->GetProps<GameModeStats>()) stats->SetLivesRemaining(stats->LivesRemaining() - 1);
    }
    // If both duelists fall, the second death still costs its owner a life, but the flow is not
    // restarted.
    if (currentDuelState != DuelState::Finished) {
        currentDuelState = DuelState::Finished;
        Restart(duelFinishedAction);
    }
    // A second death within the 0.33 seconds restarts the wait, so a double kill leads to one
    // outcome message and each duel is counted once.
    CancelCalls(&QuickDraw::DelayedScoreboardUpdate);
    CallAfter(0.33f, &QuickDraw::DelayedScoreboardUpdate);
}

void QuickDraw::DelayedScoreboardUpdate() {
    // The call was armed on each client that registered the kill. The master alone sends the
    // outcome; the others just refresh their scoreboard.
    if (Network::IsMasterClient() && serverState() != ServerState::RoundOver) {
        AdvanceGameMode(int(QuickDrawMsg::DuelOutcome));
    }
    UpdateScoreboard();
}

void QuickDraw::OnDuelOutcome() {
    if (serverState() != ServerState::RoundStarted) return;
    bool ownsDuelist = false;
    for (const Ref<AvatarBase>& duelist : {duelist1, duelist2}) {
        // Each client handles the duelists it owns, so the count of duels played goes up once per
        // duelist.
        if (!duelist || !duelist->IsMine()) continue;
        ownsDuelist = true;
        const auto stats = duelist->GetProps<GameModeStats>();
        if (stats) stats->SetDuelsPlayed(stats->DuelsPlayed() + 1);
        const int lives = LivesOf(duelist);
        // A duelist with lives left sees a win or a defeat, even when the last shot cost a life.
        // One without lives is announced to everyone instead.
        if (lives > 0) {
            const bool alive = duelist->IsAlive();
            if (winLoseScoreboard) alive ? winLoseScoreboard->ShowWonDuel() : winLoseScoreboard->ShowDefeated(lives);
            GameVariablesManager::SetLocalPlayerWonDuel(alive);
        } else if (HasView()) {
            netView->Call(&QuickDraw::EliminatePlayer, To::All, duelist->ViewID());
        }
    }

    Ref<AvatarBase> winner;
    Ref<AvatarBase> loser;
    bool tie = false;
    // The first dead duelist becomes the loser and a living one the winner. If the first has
    // fallen and the second stands, the second wins; if both stand, there is no loser.
    for (const Ref<AvatarBase>& duelist : {duelist1, duelist2}) {
        if (!duelist) continue;
        if (!duelist->IsDead()) {
            winner = duelist;
        } else if (loser) {
            winner = duelist;  // both fell: the second stands as the winner of a tie
            tie = true;
        } else {
            loser = duelist;
        }
    }
    // In a tie nobody is shown as eliminated, even if the one named as loser has no lives left.
    const bool eliminated = loser && LivesOf(loser) <= 0 && !tie;
    // The duelists' own clients use the win and lose board above, so this one is for the
    // onlookers.
    if (!ownsDuelist && outcomeScoreboard) outcomeScoreboard->ShowOutcome(winner, loser, tie, eliminated);
}

void QuickDraw::EliminatePlayer(int viewID) {
    const Ref<NetView> view = NetView::Find(viewID);
    const CallInfo call = Network::CurrentCall();
    // A view that no longer exists is dropped in the same way as a sender who does not own it.
    if (!view || view->Owner() != call.sender) {
        Log::Warning("[QuickDraw] EliminatePlayer of {} from {}, who does not own it, was dropped", viewID,
                     call.sender ? call.sender->Nickname() : "nobody");
        return;
    }
    const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(viewID);
    if (avatar && avatar->IsLocalPlayer() && winLoseScoreboard) winLoseScoreboard->ShowEliminated();
    UpdateScoreboard();
}

void QuickDraw::OnDuelFinished() {
    if (serverState() != ServerState::RoundStarted) return;
    currentDuelState = DuelState::Finished;
    UpdateScoreboard();
    // CheckEndGame ends the round itself when it returns true, so the intermission must not follow
    // it.
    if (Network::IsMasterClient() && !CheckEndGame()) OnDuelIntermission();
}

bool QuickDraw::CheckEndGame() {
    if (!Network::IsMasterClient()) return false;
    winners.Clear();
    for (const Ref<AvatarBase>& avatar : ReadyPlayers()) {
        if (!avatar || LivesOf(avatar) < 1) continue;
        winners.Add(avatar);
        // Two with lives are enough to go on, so the search stops there. When it runs to its end,
        // winners holds the sole survivor, or nobody.
        if (winners.Count() == 2) return false;
    }
    EndTheRound();
    return true;
}

void QuickDraw::OnDuelIntermission() {
    if (!Network::IsMasterClient() || serverState() != ServerState::RoundStarted) return;
    currentDuelState = DuelState::Intermission;
    respawnMode = RespawnMode::Normal;
    // The old pair goes to the lobby first, because SelectNextDuelists below overwrites duelist1
    // and duelist2.
    RespawnDuelist(duelist1, SpawnGroup::Lobby, 0.25f);
    RespawnDuelist(duelist2, SpawnGroup::Lobby, 0.25f);
    if (!SelectNextDuelists(false)) {
        EndTheRound();
        return;
    }
    Restart(duelIntermissionAction);
}

// Players who come and go.

void QuickDraw::AddAvatarToGame(Ref<AvatarBase> avatar, bool validate) {
    GameMode::AddAvatarToGame(avatar, validate);
    // Someone who joins before the round starts gets lives in OnRoundStart; a late joiner missed
    // that and is given the averages of the others.
    if (!avatar || !Network::IsMasterClient() || serverState() != ServerState::RoundStarted) return;
    float duels = 0.0f;
    float lives = 0.0f;
    for (const Ref<AvatarBase>& other : ReadyPlayers()) {
        if (!other || other == avatar) continue;
        if (const auto stats = other->GetProps<GameModeStats>()) {
            duels += float(stats->DuelsPlayedWeighted());
            lives += float(stats->LivesRemaining());
        }
    }
    const int others = ReadyPlayers().Count() - 1;
    // Duels round down and lives round up. Two others with 3 and 4 weighted duels and 1 and 2
    // lives average 3.5 and 1.5, so the newcomer gets 3 and 2. With no others both are 0.
    const int avgDuels = others > 0 ? FloorToInt(duels / float(others)) : 0;
    const int avgLives = others > 0 ? CeilToInt(lives / float(others)) : 0;
    Log::Info("[QuickDraw] New player avgDuels = {} avgLives = {}", avgDuels, avgLives);
    if (const auto stats = avatar->GetProps<GameModeStats>()) {
        stats->SetLateJoinWeight(avgDuels);
        stats->SetLivesRemaining(avgLives);
    }
    StartRoutine(SendInitStateForNewPlayer(avatar, avgDuels, avgLives));
}

Routine QuickDraw::SendInitStateForNewPlayer(Ref<AvatarBase> avatar, int avgDuels, int avgLives) {
    co_await Seconds(0.75f);
    // The avatar or the view may have gone during the wait, so both are checked after it.
    if (!avatar || !HasView()) co_return;
    const bool roundStarted = serverState() == ServerState::RoundStarted;
    Log::Error("[QuickDraw] Sent InitStateForNewPlayer( {}, {}, {}, {}, {}, {}", avatar->PlayerName(), roundStarted,
               EnumName(currentDuelState), duelRound, avgDuels, avgLives);
    const Ref<NetPlayer> owner = avatar->Owner();
    if (owner) {
        // The duel state, the round and the pair are read after the wait and are current; the two
        // averages are those from the moment of joining.
        netView->Call(&QuickDraw::OnInitStateForNewPlayer, owner, roundStarted, currentDuelState, duelRound, avgDuels,
                      avgLives, duelist1ViewID, duelist2ViewID);
    }
    co_await Seconds(1.0f);
    UpdateScoreboard();
}

void QuickDraw::OnInitStateForNewPlayer(bool roundStarted, DuelState duelState, int round, int avgDuels, int avgLives,
                                        int duelistID1, int duelistID2) {
    if (!IsKnownDuelState(duelState)) {
        Log::Warning("[QuickDraw] OnInitStateForNewPlayer with an unknown duel state {}", int(duelState));
        return;
    }
    currentDuelState = duelState;
    duelRound = round;
    if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) {
        Log::Error("[QuickDraw] Rec'd InitStateForNewPlayer( {}, {}, {}, {}, {}", roundStarted, EnumName(duelState),
                   round, avgDuels, avgLives);
        if (const auto stats = local->GetProps<GameModeStats>()) {
            stats->SetLateJoinWeight(avgDuels);
            // The lives stay within 0 and startingLives: with 3 to start, 5 becomes 3 and 2 stays
            // 2. The inner max keeps the upper bound from falling below the lower one, which
            // std::clamp does not allow.
            stats->SetLivesRemaining(std::clamp(avgLives, 0, std::max(0, startingLives)));
        }
        local->ResetSyncTime();
    }
    SetDuelists(duelistID1, duelistID2);
    UpdateScoreboard();
    HandController::ForceDryFire(false);
}

void QuickDraw::OnPlayerEnteredRoom(NetPlayer& /*newPlayer*/) {
    if (Network::IsMasterClient() && serverState() == ServerState::RoundStarted) {
        SpawnManager::rpc_SetSpawnGroup(SpawnGroup::Spectator);
    }
}

void QuickDraw::OnPlayerLeftRoom(NetPlayer& otherPlayer) {
    GameMode::OnPlayerLeftRoom(otherPlayer);
    const bool started = serverState() == ServerState::RoundStarted;
    if (Network::IsMasterClient() && started && ReadyPlayers().Count() < 2) {
        Stop(duelSetupAction);
        // Reached when enough players remain, and on clients other than the master. A finished
        // duel already has its result, so a departure then plays no leave flow.
        EndTheRound();
    } else if (started && currentDuelState != DuelState::Finished && (Gone(duelist1ViewID) || Gone(duelist2ViewID))) {
        Stop(duelSetupAction);
        Restart(duelistLeaveAction);
    }
    UpdateScoreboard();
}

void QuickDraw::OnMasterClientSwitched(NetPlayer& newMasterClient) {
    FollowTheNewMaster(newMasterClient);
    // The other clients keep waiting for messages; the new master alone takes up the step at which
    // the old one stopped.
    if (!newMasterClient.IsLocal()) return;
    if (serverState() == ServerState::RoundStarted) {
        switch (currentDuelState) {
            case DuelState::Setup: StartDuel(duelist1ViewID, duelist2ViewID); break;
            // Running the end of the duel again lets the new master decide anew between ending the
            // round and picking the next pair, since the old one may have left before doing so.
            case DuelState::Finished:
            case DuelState::Intermission: OnDuelFinished(); break;
            default: break;
        }
        return;
    }
    // Outside a started round, and before any duel has begun, a ready player without a spawn point
    // makes the new master end the round.
    if (currentDuelState != DuelState::NotInitialized) return;
    const bool missing = std::ranges::any_of(
        ReadyPlayers().Items(), [](const Ref<AvatarBase>& avatar) { return avatar && !avatar->GetSpawnPoint(); });
    if (!missing) return;
    Log::Error("[QuickDraw] MISSING SPAWN POINTS FOR PLAYERS");
    EndTheRound();
}

}  // namespace qh
