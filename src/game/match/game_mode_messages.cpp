// The message channel between the copies of the mode, the record that a late
// joiner asks for, and the hand-off.

#include "engine/base/text/log.h"
#include "engine/net/network.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"

namespace qh {
namespace {

/// The fixed part of the record, besides 6 bytes for each ready avatar.
constexpr int kFixedBytes = 20;
// One entry is a 4-byte view ID and a 2-byte team. This has to match what NetworkSerialize writes
// for each avatar, because the size check on receipt is built on it.
constexpr int kEntryBytes = 6;

// Relies on Undefined being the first state and RoundOver the last.
bool IsKnownState(int state) {
    return state >= int(GameMode::ServerState::Undefined) && state <= int(GameMode::ServerState::RoundOver);
}

bool IsKnownTeam(int team) {
    return team >= int(Team::Undefined) && team <= int(Team::Red);
}

}  // namespace

// The record.

void GameMode::GameModeData::Reset() {
    // The server state, the spawn group and the ready avatars are left as they are; only times and
    // kills start afresh.
    elapsedTime = 0.0f;
    timeUntilStart = 0.0f;
    timeUntilRestart = 0.0f;
    totalKills = 0;
    startTime = 0.0f;
    startTimeKnown = false;
    redTeamKills = 0;
    blueTeamKills = 0;
    ClearRoundKills();
}

// Also stops the counting: until countingRoundKills is set again, kills don't enter the map and
// HighestRoundKills gives 0.
void GameMode::GameModeData::ClearRoundKills() {
    roundKills.clear();
    countingRoundKills = false;
    joinedDuringRound = false;
    totalKills = 0;
}

// A client that joined during the round has missed earlier kills in its own map, so it also looks
// at the avatars' statistics and takes the larger. With 2 kills in the map and 6 in the
// statistics, the result is 6.
int GameMode::GameModeData::HighestRoundKills() const {
    if (!countingRoundKills) return 0;
    int highest = 0;
    for (const auto& [viewID, kills] : roundKills) highest = std::max(highest, kills);
    if (!joinedDuringRound) return highest;
    for (const Ref<AvatarBase>& avatar : readyPlayers) {
        if (!avatar) continue;
        if (const auto stats = avatar->GetProps<GameModeStats>()) highest = std::max(highest, stats->Kills());
    }
    return highest;
}

// Nulls are removed before counting, and NetworkSerialize writes one entry for each avatar in the
// list, so the list must not change between the two. Three ready avatars make 20 + 3 * 6 = 38
// bytes.
int16_t GameMode::GameModeData::GetNetworkBytes() {
    readyPlayers.RemoveNulls();
    return int16_t(kFixedBytes + kEntryBytes * readyPlayers.Count());
}

// The order and width of the writes are the format: NetworkDeserialize reads the same fields in
// the same order, so a change here needs the same change there and in the byte constants.
void GameMode::GameModeData::NetworkSerialize(NetworkWriter& out) {
    out.Write(int16_t(readyPlayers.Count()));
    for (const Ref<AvatarBase>& avatar : readyPlayers) {
        // A null avatar still takes up a full entry, with ID 0, so that the number of entries
        // agrees with the count written before them.
        out.Write(int32_t(avatar ? avatar->ViewID() : 0));
        out.Write(int16_t(avatar ? avatar->CurrentTeam() : Team::Undefined));
    }
    out.Write(int16_t(serverState));
    out.Write(elapsedTime);

    const Ref<GameMode> mode = GameMode::Get();
    // Time is sent as seconds left, not as a clock value; the receiver sets it against its own
    // SystemTime in ApplyReceived. In a state with no wait or round running, it stays 0.
    int seconds = 0;
    if (mode && (serverState == ServerState::WaitingForPlayers || serverState == ServerState::RoundOver)) {
        seconds = mode->waitTimeRemainingSecs;
    } else if (mode && serverState == ServerState::RoundStarted) {
        // Before its start has come back to the master, the round has all its time ahead of it.
        const float remaining = mode->defaultRoundTimeoutSecs - (startTimeKnown ? SystemTime() - startTime : 0.0f);
        // Rounded up to whole seconds: with a timeout of 300 and 100.4 seconds gone, 199.6 are
        // left and 200 are sent, so a receiver's clock can differ by up to a second.
        seconds = CeilToInt(remaining);
    }
    out.Write(int32_t(seconds));
    out.Write(int32_t(redTeamKills));
    out.Write(int32_t(blueTeamKills));
}

// Refusing moves the offset past the end of the bytes, where reading a whole record doesn't lead.
// Some fields may have been filled by then, so a refused record must not be applied.
void GameMode::GameModeData::NetworkDeserialize(NetworkReader& in) {
    const auto refuse = [&in] { in.offset = in.bytes.size() + 1; };
    const int count = in.Read<int16_t>();
    // The offset is capped first, because these sizes are unsigned and the subtraction would wrap
    // to a huge number if it were past the end.
    const size_t left = in.bytes.size() - std::min(in.offset, in.bytes.size());
    // Checks the length before the loop trusts the count. The 2 bytes of the count are already
    // read, so two avatars need 2 * 6 + 18 = 30 bytes more. A negative count is caught before it
    // is cast to an unsigned size.
    if (count < 0 || size_t(count) * kEntryBytes + (kFixedBytes - 2) > left) return refuse();

    receivedReady.clear();
    for (int i = 0; i < count; ++i) {
        const int viewID = in.Read<int32_t>();
        const int team = in.Read<int16_t>();
        if (!IsKnownTeam(team)) return refuse();
        receivedReady.push_back({viewID, Team(team)});
    }
    const int state = in.Read<int16_t>();
    if (!IsKnownState(state)) return refuse();
    serverState = ServerState(state);
    elapsedTime = in.Read<float>();
    // Kept as received, since turning it into a time needs the clock and the mode's round timeout,
    // which ApplyReceived has.
    receivedSeconds = in.Read<int32_t>();
    redTeamKills = in.Read<int32_t>();
    blueTeamKills = in.Read<int32_t>();
    if (!IsFinite(elapsedTime) || redTeamKills < 0 || blueTeamKills < 0) return refuse();
}

// Second half of receiving: turns view IDs into avatars and seconds left into local times. An
// avatar that isn't found here is skipped, and one listed twice is added once.
void GameMode::GameModeData::ApplyReceived(GameMode& mode) {
    readyPlayers.Clear();
    for (const ReadyEntry& entry : receivedReady) {
        const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(entry.viewID);
        if (!avatar) continue;
        avatar->SetPlayerTeam(entry.team);
        readyPlayers.AddUnique(avatar);
    }
    receivedReady.clear();

    const float now = SystemTime();
    const float seconds = float(receivedSeconds);
    switch (serverState) {
        case ServerState::RoundOver:
            timeUntilRestart = now + seconds;
            currentSpawnGroup = mode.roundOverSpawnGroup;
            break;
        case ServerState::RoundStarted:
            // Works back from the time left: with a timeout of 300 and 200 seconds left, the round
            // began 100 seconds before now.
            startTime = now + seconds - mode.defaultRoundTimeoutSecs;
            startTimeKnown = true;
            currentSpawnGroup = mode.roundStartSpawnGroup;
            countingRoundKills = true;
            // The kills made before joining aren't in this record's map; the flag makes
            // HighestRoundKills consult the statistics as well.
            joinedDuringRound = true;
            break;
        case ServerState::WaitingForPlayers:
            timeUntilStart = now + seconds;
            currentSpawnGroup = mode.roundOverSpawnGroup;
            break;
        default: break;
    }
    // Has to come last, as it reads the ready avatars and the two flags set above. Outside a
    // started round it gives 0.
    totalKills = HighestRoundKills();
}

// Sending.

void GameMode::AdvanceGameMode(NetworkMsg msg, int parm0, int parm1, int parm2) {
    // Checked here as well as in the int overload, because only this one can log the message by
    // its name.
    if (!theGameMode) {
        Log::Error("[GameMode] Error - sending message {} before GameMode is initialized!", EnumName(msg));
        return;
    }
    AdvanceGameMode(int(msg), parm0, parm1, parm2);
}

// Clients that aren't the master return without a word, so code that runs on every client may call
// this and the message still goes out once. It reaches the master too, which acts on it in
// OnGameModeMessage like the others.
void GameMode::AdvanceGameMode(int msg, int parm0, int parm1, int parm2) {
    if (!Network::IsMasterClient()) return;
    if (!theGameMode) {
        Log::Error("[GameMode] Error - sending message {} before GameMode is initialized!", msg);
        return;
    }
    theGameMode->SendMessage(To::AllViaServer, msg, parm0, parm1, parm2);
}

// Without a network view the message is dropped silently. All four values are sent each time, with
// the unused ones as the caller's defaults.
void GameMode::SendMessage(To target, int msg, int parm0, int parm1, int parm2) {
    if (HasView())
        netView->CallByName("SendGameModeMessage", target, {Value(msg), Value(parm0), Value(parm1), Value(parm2)});
}

void GameMode::SendMessage(Ref<NetPlayer> player, int msg, int parm0, int parm1, int parm2) {
    if (HasView())
        netView->CallByName("SendGameModeMessage", player, {Value(msg), Value(parm0), Value(parm1), Value(parm2)});
}

// The overloads accept calls with fewer values and fill the rest with 0, so that each form ends in
// the same OnGameModeMessage.
void GameMode::SendGameModeMessage(int msg) {
    OnGameModeMessage(msg, 0, 0, 0);
}

void GameMode::SendGameModeMessage(int msg, int parm0) {
    OnGameModeMessage(msg, parm0, 0, 0);
}

void GameMode::SendGameModeMessage(int msg, int parm0, int parm1) {
    OnGameModeMessage(msg, parm0, parm1, 0);
}

void GameMode::SendGameModeMessage(int msg, int parm0, int parm1, int parm2) {
    OnGameModeMessage(msg, parm0, parm1, parm2);
}

// Judges the network call being handled at this moment, so it only makes sense inside a handler,
// not in work put off until later.
bool GameMode::SentByMaster(std::string_view what) const {
    const CallInfo call = Network::CurrentCall();
    if (call.wasMaster) return true;
    Log::Warning("[GameMode] {} from {}, who is not the master, was dropped", what,
                 call.sender ? call.sender->Nickname() : "nobody");
    return false;
}

// Receiving.

bool GameMode::OnGameModeMessage(int msg, int parm0, int parm1, int parm2) {
    // The result tells whether the message is known, not whether it was acted on: one dropped by
    // SentByMaster still returns true.
    switch (NetworkMsg(msg)) {
        case NetworkMsg::RoundStart:
            if (SentByMaster("RoundStart")) OnRoundStart();
            return true;
        case NetworkMsg::RoundOver:
            if (SentByMaster("RoundOver")) OnRoundOver();
            return true;
        case NetworkMsg::AllPlayersReady:
            if (SentByMaster("AllPlayersReady")) OnAllPlayersReady();
            return true;
        // Respawn requests come from any client, so the sender needn't be the master; the handler
        // checks instead that it runs on the master.
        case NetworkMsg::RequestRespawn: OnRequestRespawn(parm0, parm1, parm2); return true;
        case NetworkMsg::RequestRespawnAfterDelay: OnRequestRespawnAfterDelay(parm0); return true;
        case NetworkMsg::StartLocalAvatarRespawn:
            if (SentByMaster("StartLocalAvatarRespawn")) OnStartLocalAvatarRespawn(parm0);
            return true;
        case NetworkMsg::RequestAdvance: OnRequestAdvance(parm0, parm1, parm2); return true;
        case NetworkMsg::StartLocalAvatarAdvance:
            // The view ID is the second value here and the direction the first, as
            // OnRequestAdvance sends them.
            if (SentByMaster("StartLocalAvatarAdvance")) OnStartLocalAvatarAdvance(parm1, SpawnDirection(parm0), 1.0f);
            return true;
        case NetworkMsg::SyncKills:
            if (SentByMaster("SyncKills")) OnSyncKillCounts(parm0, parm1);
            return true;
        case NetworkMsg::BroadcastAllowBots:
            if (SentByMaster("BroadcastAllowBots")) allowBots = parm0 != 0;
            return true;
        case NetworkMsg::RequestToggleAllowBots: SetAllowBots(parm0 != 0); return true;
        case NetworkMsg::ReturnToLobby:
            if (SentByMaster("ReturnToLobby")) OnReturnToLobby();
            return true;
        default: return false;
    }
}

// The master skips this because its own counts are the source. The others overwrite theirs instead
// of adding, so receiving the same counts twice does no harm.
void GameMode::OnSyncKillCounts(int red, int blue) {
    if (Network::IsMasterClient()) return;
    data->redTeamKills = red;
    data->blueTeamKills = blue;
    data->totalKills = red + blue;
}

void GameMode::OnReturnToLobby() {
    RunFlow(returnToLobbyActions, false);
}

void GameMode::RequestingModeData(int requestingPlayerActorID) {
    if (!Network::IsMasterClient()) {
        Log::Error("[GameMode] RequestingModeData called on non-master client!");
        return;
    }
    Ref<NetPlayer> player = Network::Client().FindPlayer(requestingPlayerActorID);
    if (!player) {
        Log::Error("[GameMode] the requesting player was not found: {}", requestingPlayerActorID);
        for (const Ref<NetPlayer>& candidate : Network::Client().Players()) {
            if (candidate && candidate->ActorNumber() == requestingPlayerActorID) player = candidate;
        }
    }
    if (!player) {
        Log::Error(
            "[GameMode] ERROR - newly joined player won't get the requested "
            "mode data!");
        return;
    }
    Log::Error("[GameMode] Sending game mode data packet to {}", player->Nickname());
    // The statistics are refreshed before the record goes out, since the joiner reads them in
    // HighestRoundKills. The loop uses a copy, so changes to the ready list can't disturb it.
    const FastList<Ref<AvatarBase>> ready = data->readyPlayers;
    for (const Ref<AvatarBase>& avatar : ready) {
        if (avatar) avatar->ForceStatUpdate();
    }
    if (HasView()) netView->Call(&GameMode::OnGameModeData, player, data);
}

// The record is completed by ApplyReceived before it replaces the current one, so the mode never
// works with unresolved avatars or times. Listeners and the UI come last, when the ready list is
// settled.
void GameMode::OnGameModeData(std::shared_ptr<GameModeData> serverData) {
    if (!serverData) return;
    serverData->ApplyReceived(*this);
    Log::Info(
        "[GameMode] Received game mode data: serverState={} startTime={} "
        "timeUntilStart={} timeUntilRestart={}",
        EnumName(serverData->serverState), serverData->startTime, serverData->timeUntilStart,
        serverData->timeUntilRestart);
    // After the move serverData is empty, so everything from here on has to read data.
    data = std::move(serverData);
    // AddReadyPlayer works on the mode's ready avatars, so the loop goes over a copy of the list.
    const FastList<Ref<AvatarBase>> ready = data->readyPlayers;
    for (const Ref<AvatarBase>& avatar : ready) AddReadyPlayer(avatar);
    // Has to follow the record: these changes were heard after the request, and applying them
    // earlier would let the record overwrite them.
    ApplyReadyChangesSinceRequest();
    OnReadyPlayersChanged.Raise(this);
    if (data->serverState == ServerState::WaitingForPlayers || data->serverState == ServerState::RoundStarted) {
        SetClientUIState(ClientUIState::WaitingForPlayers);
    } else if (data->serverState == ServerState::RoundOver) {
        SetClientUIState(ClientUIState::Scoreboard);
    }
}

// Another client as the new master is asked for the record again, but only if ours is still
// awaited. If we are the new master, we settle what we know and restart the flow that moves the
// match on.
void GameMode::FollowTheNewMaster(NetPlayer& newMasterClient) {
    if (!HasView()) return;
    if (!newMasterClient.IsLocal()) {
        if (!readyChangesSinceRequest) return;
        // The changes heard since the first request stay: the new master heard them too before it answers.
        Log::Info("[GameMode] Asking the new master {} for the match", newMasterClient.Nickname());
        netView->Call(&GameMode::RequestingModeData, To::Master, Network::LocalPlayer().ActorNumber());
        return;
    }
    if (theGameMode != this) return;
    if (readyChangesSinceRequest) {
        // Only a master answers a request, and we are it now: who readied since we asked is all we know of the match.
        ApplyReadyChangesSinceRequest();
        if (data->serverState == ServerState::Undefined) {
            // Nobody told us of a lobby or a round: we open the lobby, as a master does on switching the mode on.
            Log::Info("[GameMode] The master went before it told us of the match; opening the lobby");
            SetServerState(ServerState::WaitingForPlayers);
            data->timeUntilStart = SystemTime() + delayBeforeStartSecs;
            return;
        }
    }
    // The level's flows of the lobby and of a round's end run on every client, but only the master's moves the match
    // on: it starts the round, or loads the next level where no restart comes by itself. Ours may have run out
    // before we were master. The lobby's may still run and yet have passed its start of the round, which did nothing
    // here then, while another of its branches waits (for our place, say), so it starts again too.
    Ref<ActionFlow> flow;
    if (data->serverState == ServerState::WaitingForPlayers) flow = waitingForPlayersActions;
    if (data->serverState == ServerState::RoundOver && !autoRestartRound) flow = roundOverActions;
    // In a started round no flow is chosen, so nothing restarts. A round-over flow that is still
    // running is left to finish.
    if (!flow || (flow->IsRunning() && flow != waitingForPlayersActions)) return;
    Log::Info("[GameMode] Taking the match over: \"{}\" starts again here", flow->actionName);
    RunFlow(flow, true);
}

// Following the new master comes first, because it may change the server state and the ready
// avatars that the rest of this method reads.
void GameMode::OnMasterClientSwitched(NetPlayer& newMasterClient) {
    FollowTheNewMaster(newMasterClient);
    if (!newMasterClient.IsLocal() || data->serverState == ServerState::RoundOver) return;
    const FastList<Ref<AvatarBase>> ready = data->readyPlayers;
    for (const Ref<AvatarBase>& avatar : ready) {
        const Ref<AvatarBot> bot = avatar.As<AvatarBot>();
        if (!bot) continue;
        bool requestedRespawn = false;
        // A dead bot with no respawn queued may have asked a master that is gone, so the request
        // is made again, now to ourselves. The bot is then told whether that happened.
        if (bot->IsDead() && !bot->IsRespawnQueued()) {
            Log::Error("[GameMode] Re-requested respawn for: {}", bot->PlayerName());
            RequestRespawn(bot);
            requestedRespawn = true;
        }
        bot->HandleMasterClientChanged(&newMasterClient, requestedRespawn);
    }
}

}  // namespace qh
