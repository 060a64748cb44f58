/*
 * Places avatars, brings them back after death and receives their statistics from other clients.
 * SpawnAt carries out a first spawn in full, while RespawnAt merely takes note of a new point;
 * OnRespawn, reached on all clients through OnRespawnPlayer, then revives the avatar there. A
 * death starts in StartRespawn, whose times UpdateRespawnQueue compares with the clock until the
 * respawn is due. These paths share spawnPoint and spawnPositionIdx, so a new point has to be in
 * place before OnRespawn runs, or the avatar returns to the one it still holds. Statistics arrive
 * as a room event and reach their avatar by view ID.
 */
#include "engine/net/network.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_base.h"
#include "game/avatar/avatar_player.h"
#include "game/body/avatar_body.h"
#include "game/body/builders/model_builder.h"
#include "game/body/eyes.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "game/net/net_manager.h"

namespace qh {

namespace {

constexpr uint8_t kSyncGameData = 10;  ///< the statistics event
constexpr float kStatsSyncSecs = 0.5f;
constexpr float kSpawnCameraHeight = 1.78f;  ///< metres
constexpr float kAskAgainSecs = 0.5f;

/// Hears the room's events for the whole class while any avatar exists.
class StatsReceiver final : public Tracked, public NetListener {
public:
    void OnEvent(uint8_t code, const Value& content, const CallInfo& info) override {
        AvatarBase::OnNetEvent(code, content, info);
    }
};

// Made at the first subscription and kept after unsubscribing, so a later subscription registers
// the same listener again.
std::unique_ptr<StatsReceiver> statsReceiver;

}  // namespace

// The avatar's side of the statistics event.

void AvatarBase::SubscribeToNetEvents() {
    if (!statsReceiver) statsReceiver = std::make_unique<StatsReceiver>();
    Network::Client().AddListener(statsReceiver.get());
    subscribedToNetEvents = true;
}

void AvatarBase::UnsubscribeFromNetEvents() {
    if (statsReceiver) Network::Client().RemoveListener(statsReceiver.get());
    subscribedToNetEvents = false;
}

// The content has to be a list with the avatar's view ID at its front; an empty list, another type
// or an unknown ID is logged and dropped. Other event codes are left alone without a warning,
// since the listener hears those too.
void AvatarBase::OnNetEvent(uint8_t code, const Value& content, const CallInfo& info) {
    if (code != kSyncGameData) return;
    const Value::List* values = content.If<Value::List>();
    const std::optional<int> viewID = values && !values->empty() ? FromValue<int>(values->front()) : std::nullopt;
    if (!viewID) return Log::Warning("[AvatarBase] Dropped a malformed statistics event");

    const Ref<AvatarBase> avatar = FindAvatar(*viewID);
    if (!avatar) {
        return Log::Warning("[AvatarBase] Could not find avatar for event {} view id: {}", "SyncGameData", *viewID);
    }
    // Only the owner's record may speak for the avatar.
    if (!avatar->netView || !avatar->netView->IsControlledBy(info)) {
        return Log::Warning("[AvatarBase] Dropped statistics for {} from a client that does not run it",
                            avatar->Name());
    }
    // The stream is given the whole list, with the view ID still in front of the statistics.
    evReadStream = NetStream(*values);
    avatar->OnUpdateGameModeStats(evReadStream);
}

void AvatarBase::UpdateStatsSync() {
    // The time moves on even when there are no stats, so the check passes at most once per
    // interval. After a sync at 10.0 s, a call at 10.5 s still returns and the first one later
    // than that goes through.
    if (Time::Now() <= lastSyncTime + kStatsSyncSecs) return;
    if (stats) {
        evWriteStream.StartWriting();
        stats->OnSerializeData(this, evWriteStream, true);
    }
    lastSyncTime = Time::Now();
}

void AvatarBase::OnUpdateGameModeStats(NetStream& stream) {
    if (!stats) return;
    // The final argument of OnSerializeData is false here and true in UpdateStatsSync: this side
    // reads, so a stream opened for writing is refused.
    if (stream.IsWriting()) return Log::Error("[AvatarBase] ERROR - invalid stream for updating game mode stats!");
    stats->OnSerializeData(this, stream, false);
}

void AvatarBase::ForceStatUpdate() {
    // Whichever client calls this, the recalculation in OnUpdateStats runs on the avatar's owner.
    if (netView) netView->Call(&AvatarBase::OnUpdateStats, To::Owner);
}

void AvatarBase::OnUpdateStats() {
    if (!stats) return;
    stats->UpdateCalculatedData();
    stats->MarkDirty();
}

// Spawning.

void AvatarBase::RequestInitialSpawn(bool bCustomSpawnLocation) {
    // Copies on other clients return here, so an avatar's place is requested by its owner alone.
    if (!NetManager::IsValid() || !IsMine()) return;
    // A scene without a spawn manager has nowhere to put anyone.
    if (!SpawnManager::Instance()) return;
    // A spectator asks for its own group, whatever group is active for the players.
    const SpawnGroup group = isSpectator ? SpawnGroup::Spectator : SpawnManager::ActiveGroup();
    SpawnManager::RequestSpawnPosition(ViewID(), team, group, GameManager::ActiveSpawnTag().Name, bCustomSpawnLocation);
}

void AvatarBase::net_SendSpawnPosition(int spawnIdx, Vec3 position, Quat rotation) {
    // The pose comes over the network and goes straight into the object's transform, where a NaN
    // or an infinity would spread to everything computed from it.
    if (!IsFinite(position) || !IsFinite(rotation)) {
        return Log::Warning("[AvatarBase] Dropped a spawn position of {} that is not finite", Name());
    }
    SendSpawnPosition(spawnIdx, position, rotation);
}

void AvatarBase::SendSpawnPosition(int spawnIdx, Vec3 position, Quat rotation) {
    // Placed where the owner has it, as a custom location, so that the body's first spawn keeps the pose and does not
    // put it back on the point.
    GetObject().SetPose(position, rotation);
    SpawnAt(spawnIdx, true);
}

// Needs a spawnPoint unless the location is custom, which is why both callers look the point up
// and return on null first. A custom location takes the pose the object has now, so
// SendSpawnPosition must set that pose before SpawnAt. For a spawn at (3, 0, 5) and an avatar
// height of 1.7, defaultCameraPos becomes (3, 1.7, 5).
void AvatarBase::TakeSpawnPose(bool bCustomSpawnLocation) {
    spawnPosition = bCustomSpawnLocation ? Position() : spawnPoint->position();
    spawnForward = bCustomSpawnLocation ? Forward() : spawnPoint->forward();
    defaultCameraPos = spawnPosition + Vec3(0.0f, DefaultAvatarHeight(), 0.0f);
    if (!IsLocalPlayer() && trackedBody && trackedBody->eyes) trackedBody->eyes->lookAtTarget = nullptr;
}

Vec3 AvatarBase::BodyAt(const SpawnPoint& point) const {
    // The heading turns the play area offset before it is added, so the offset follows the
    // direction the point faces instead of the world axes.
    return point.position() + point.Heading() * PlayAreaOffset();
}

// Needs a spawnPoint. Each client runs this for its own copy, so one player's avatar goes through
// Activate on that player's machine and RemoteActivate on the others. The local player is tested
// before the bot.
void AvatarBase::ArriveAtSpawnPoint() {
    if (IsLocalPlayer()) {
        spawnPoint->Activate(this);
    } else if (IsBot()) {
        spawnPoint->ActivateForBot(this);
    } else {
        spawnPoint->RemoteActivate(this);
    }
}

void AvatarBase::SpawnAt(int spawnIdx, bool bCustomSpawnLocation) {
    // Stored before the lookup: with a bad index the number stays, spawnPoint is null, and the
    // pose and flags below keep their earlier values.
    spawnPositionIdx = spawnIdx;
    spawnPoint = SpawnManager::GetSpawnPoint(spawnIdx);
    if (!spawnPoint) {
        return Log::Error("[AvatarBase] SpawnAt: ERROR - bad spawn index = '{}' for '{}'", spawnIdx, PlayerName());
    }
    TakeSpawnPose(bCustomSpawnLocation);
    // The body comes to the place with its next frame.
    onItsWay = bool(trackedBody);
    lookAtTarget = spawnPoint->enableLookAt;
    enableHighFives = spawnPoint->enableHighFives;
    isInvulnerable = spawnPoint->enableInvulnerability;
    if (trackedBody) {
        // Uses the isInvulnerable just taken from the point, so it has to follow that assignment.
        SetBodyLayer(isInvulnerable);
        trackedBody->Spawn(spawnPoint, kSpawnCameraHeight, bCustomSpawnLocation);
    }
    ArriveAtSpawnPoint();
    if (spawnPoint->pointType != SpawnPoint::SpawnType::Spectator) {
        GameMode::StartRespawnFX(this, false);
        if (const Ref<ModelBuilder> builder = ActiveBuilder()) {
            builder->StartRespawnFX(GameMode::GetRespawnDissolveColor(this));
        }
    }
    if (spawnPoint->AutoRelease()) CallAfter(spawnPointReleaseSecs, &AvatarBase::DelayedReleaseSpawnPoint);
    // Raised last, so listeners find the avatar with its point, pose and flags already set.
    if (IsLocalPlayer()) OnLocalPlayerSpawned.Raise(this, spawnPosition, spawnForward);
}

// Changes the place without reviving or moving anyone: health, layer and position wait for
// OnRespawn. Invulnerability is not taken from the point here because OnRespawn works it out
// again.
void AvatarBase::RespawnAt(int spawnIdx, bool bCustomSpawnLocation) {
    lastSpawnPoint = spawnPoint;
    spawnPositionIdx = spawnIdx;
    // The old point is given up before the new one is looked up, so after a bad index the avatar
    // holds neither.
    if (lastSpawnPoint) lastSpawnPoint->Deactivate(this);
    spawnPoint = SpawnManager::GetSpawnPoint(spawnIdx);
    if (!spawnPoint) {
        return Log::Error("[AvatarBase] ERROR - bad spawn point index = {} spectator = false", spawnIdx);
    }
    TakeSpawnPose(bCustomSpawnLocation);
    // Until the respawn brings it there.
    onItsWay = true;
    lookAtTarget = spawnPoint->enableLookAt;
    enableHighFives = spawnPoint->enableHighFives;
}

void AvatarBase::OnPlayerEnteredRoom(NetPlayer& newPlayer) {
    // Each avatar's owner answers, so a newcomer gets one call per avatar and not one from every
    // client.
    if (newPlayer.IsLocal() || !IsMine() || !netView) return;
    Log::Info("[AvatarBase] Sending initial spawn info for '{}' to: '{}' ", PlayerName(), newPlayer.Nickname());
    // Sends where the avatar stands now along with its index, as it may have walked far from its
    // point since spawning.
    netView->Call(&AvatarBase::net_SendSpawnPosition, Ref<NetPlayer>(&newPlayer), spawnPositionIdx, Position(),
                  Rotation());
    if (currentGameMode && stats) stats->MarkDirty();
}

// The master asked for the first place may go before it answers, and the next one never hears of the request.
void AvatarBase::OnMasterClientSwitched(NetPlayer& newMasterClient) {
    DamageableWithRoomCallbacks::OnMasterClientSwitched(newMasterClient);
    // A negative index means that no place has been taken yet. Index 0 is a real point, so an
    // avatar placed there does not ask again.
    if (!IsLocalPlayer() || !isInitialized || spawnPositionIdx >= 0) return;
    Log::Info("[AvatarBase] Asking {} for the first place again", newMasterClient.Nickname());
    RequestInitialSpawn(firstSpawnIsCustom);
}

// Respawning.

bool AvatarBase::IsDelayedRespawning() {
    const Ref<GameManager> manager = GameManager::Instance();
    return manager && manager->respawnTimeSecs > 0.0f;
}

// Gives a moment on the clock, not a duration; without a manager that moment is now.
float AvatarBase::GetRespawnTime() const {
    const Ref<GameManager> manager = GameManager::Instance();
    return Time::Now() + (manager ? manager->respawnTimeSecs : 0.0f);
}

void AvatarBase::StartRespawn() {
    if (!IsMine()) return;
    const Ref<GameManager> manager = GameManager::Instance();
    respawnTime = GetRespawnTime();
    respawnQueued = true;
    dissolved = false;
    // The body dissolves one second before the manager's delay ends: with a delay of 3 s and a
    // death at 100 s, that is 102 s. Without a manager it comes to 99 s, which is already past, so
    // the next queue update starts the effect.
    dissolveDeadBodyTime = Time::Now() + (manager ? manager->delayBeforeRespawnAllowedSecs : 0.0f) - 1.0f;
    if (IsLocalPlayer()) {
        OnPlayerStartRespawn.Raise(this);
        if (manager) manager->StartRespawn(respawnTime);
    }
}

void AvatarBase::UpdateRespawnQueue() {
    if (!isDead || !respawnQueued) return;
    // The two stages never share a call: even when both times have passed, this one dissolves the
    // body and the next one respawns. Should respawnTime come before dissolveDeadBodyTime, the
    // respawn goes ahead without the effect.
    if (!dissolved && Time::Now() >= dissolveDeadBodyTime) {
        if (const Ref<ModelBuilder> builder = ActiveBuilder()) {
            builder->StartDeathFX(GameMode::GetRespawnDissolveColor(this));
        }
        dissolved = true;
    } else if (Time::Now() >= respawnTime) {
        // The place was clear when it was given, at the death; someone may have walked onto it since, and the avatar
        // would come back inside them. It asks for another, which the master gives clear of everyone as they are now.
        if (spawnPoint && GameMode::Get() && spawnPoint->IsStoodOn(ViewID())) {
            // The avatar stays queued, so the check repeats every half second until its point is
            // free.
            respawnTime = Time::Now() + kAskAgainSecs;
            GameMode::RequestRespawn(this);
            return;
        }
        // Cleared before the request goes out, so later frames do not send it again.
        respawnQueued = false;
        if (IsDelayedRespawning() && GameMode::Get()) {
            GameMode::Get()->RequestRespawnAfterDelay(this);
        } else {
            // Without a mode there is nobody to ask: the owner brings itself back.
            DoRespawn();
        }
    }
}

// Works through UpdateRespawnQueue and so needs a queued, dead avatar. Marking the body dissolved
// skips the first stage, which would otherwise use up the next call before the respawn.
void AvatarBase::RespawnNow() {
    respawnTime = 0.0f;
    dissolved = true;
}

void AvatarBase::DoRespawn() {
    if (GameMode::CurrentRespawnMode() == RespawnMode::Hold) return;
    if (netView) netView->Call(&AvatarBase::OnRespawnPlayer, To::All, spawnPositionIdx, true, false, 0.0f);
}

// Unlike DoRespawn, this goes out even when the respawn mode is Hold.
void AvatarBase::OnForcedRespawn(bool invulnerable, float delay) {
    if (netView) netView->Call(&AvatarBase::OnRespawnPlayer, To::All, spawnPositionIdx, invulnerable, true, delay);
}

void AvatarBase::OnRespawnPlayer(int spawnIdx, bool invulnerable, bool forced, float delay) {
    if (!IsFinite(delay)) return Log::Warning("[AvatarBase] Dropped a respawn of {} after {} s", Name(), delay);
    // The index sent along is a fallback for a client that holds no point; one that has a point
    // keeps it. A negative index is raised to 0.
    if (!spawnPoint) {
        spawnPositionIdx = std::max(0, spawnIdx);
        spawnPoint = SpawnManager::GetSpawnPoint(spawnPositionIdx);
        Log::Error("[AvatarBase] OnRespawn spawnPositionIdx used: {}|{}", spawnIdx, PlayerName());
    }
    // A newer call replaces a respawn still waiting, which would otherwise revive the avatar a
    // second time.
    StopDelayedRespawn();
    if (delay != 0.0f) {
        delayedRespawnRoutine = StartRoutine(DelayedRespawn(delay, invulnerable, forced));
    } else {
        OnRespawn(invulnerable, forced);
    }
}

Routine AvatarBase::DelayedRespawn(float delay, bool invulnerable, bool forced) {
    co_await Seconds(delay);
    // Emptied before OnRespawn, so a StopDelayedRespawn set off from there finds no handle to this
    // routine while it is still running.
    delayedRespawnRoutine = {};
    OnRespawn(invulnerable, forced);
}

void AvatarBase::StopDelayedRespawn() {
    std::exchange(delayedRespawnRoutine, {}).Stop();
}

// Revives this client's copy and moves it to the point it holds. Without a point it tries index 0,
// and if that gives none either, the avatar is still revived but stays where it is.
void AvatarBase::OnRespawn(bool invulnerable, bool /*forced*/) {
    if (!spawnPoint) {
        spawnPositionIdx = 0;
        spawnPoint = SpawnManager::GetSpawnPoint(0);
        Log::Error("[AvatarBase] ERROR - OnRespawn '{} - SpawnPoint == null!", PlayerName());
    }
    isDead = false;
    deathAnnouncedElsewhere = false;
    health = realHealth = defaultHealth;
    lastKilledBy.clear();
    lastKilledByAvatar = nullptr;
    // A scene without points has nowhere to put the avatar: it comes back where it fell.
    isInvulnerable = invulnerable || (spawnPoint && spawnPoint->enableInvulnerability);
    if (spawnPoint) {
        if (trackedBody) trackedBody->Respawn(spawnPoint);
        onItsWay = bool(trackedBody);
        const Ref<GameManager> manager = GameManager::Instance();
        // With colocation enabled, a player's object is not moved to the point; a bot's is, and so
        // is everyone's when there is no manager.
        if (IsBot() || !manager || !manager->EnableColocation) GetObject().SetPosition(spawnPoint->position());
        ArriveAtSpawnPoint();
        if (IsLocalPlayer()) {
            if (manager) manager->EndRespawn();
            OnLocalPlayerRespawned.Raise(this, spawnPosition, spawnForward);
        }
        if (spawnPoint->AutoRelease()) CallAfter(spawnPointReleaseSecs, &AvatarBase::DelayedReleaseSpawnPoint);
        if (spawnPoint->pointType != SpawnPoint::SpawnType::Spectator) GameMode::StartRespawnFX(this, true);
    }
    SetBodyLayer(isInvulnerable);
    // Invulnerability granted by the call runs out on a timer, while that of the point has none.
    // The earlier timer is cancelled first: with 3 s of protection and respawns at 10 s and 12 s,
    // the first timer would end the second protection at 13 s instead of 15 s.
    if (isInvulnerable && !(spawnPoint && spawnPoint->enableInvulnerability)) {
        CancelCalls(&AvatarBase::ResetInvulnerability);
        CallAfter(GameMode::InvulnerabilityTime(), &AvatarBase::ResetInvulnerability);
    }
    if (trackedBody) trackedBody->StopGesture();
    OnPlayerRespawned.Raise(this, true);
}

// Releases the point held when the timer fires, which RespawnAt may have changed or emptied since
// the call was scheduled.
void AvatarBase::DelayedReleaseSpawnPoint() {
    if (spawnPoint) spawnPoint->Release();
}

void AvatarBase::ForceRespawnPlayer(float delaySecs, bool forcedByLocalPlayer, bool respawnInPlace,
                                    SpawnGroup spawnGroup) {
    if (!Network::IsMasterClient() && !forcedByLocalPlayer) return;
    // In place means at the point the avatar already holds, not where it stands. Otherwise a new
    // one is requested before the respawn goes out, since OnRespawn uses whatever point is held
    // when it runs.
    if (!respawnInPlace) {
        if (spawnGroup == SpawnGroup::Undefined) spawnGroup = GameMode::CurrentSpawnGroup();
        SpawnManager::RequestRespawnPosition(ViewID(), team, spawnGroup, "", false);
    }
    OnForcedRespawn(false, delaySecs);
}

void AvatarBase::AdvanceToSpawnPoint(SpawnDirection direction, float /*delaySecs*/, bool forcedByLocalPlayer,
                                     bool zoneChange) {
    if (!Network::IsMasterClient() && !forcedByLocalPlayer) return;
    // The current index is sent as the start from which the direction is followed.
    SpawnManager::RequestConnectedRespawnPosition(ViewID(), direction, spawnPositionIdx, zoneChange);
    OnForcedRespawn(true, 0.0f);
}

void AvatarBase::RespawnAfterFallingOutOfWorld() {
    GameManager::FlashScreen(kBlack, 0.5f);
    // Forced by the local player, so it passes the master check on any client, and in place, so it
    // needs no answer from the spawn manager.
    ForceRespawnPlayer(0.0f, true, true, SpawnGroup::Undefined);
}

void AvatarBase::StartDissolveFX(Color dissolveColor) {
    if (IsLocalPlayer()) return;
    if (const Ref<ModelBuilder> builder = ActiveBuilder()) builder->StartRespawnFX(dissolveColor);
}

// Rounds.

void AvatarBase::OnRoundStarted(Ref<GameMode> gameMode) {
    // Rounds of a mode other than the avatar's current one are ignored, as is a start for which
    // the mode does not find the avatar ready.
    if (!gameMode || gameMode != currentGameMode || !gameMode->IsAvatarReady(this)) return;
    if (stats) stats->ResetData(false);
    SetupTeamLists();
}

void AvatarBase::OnStartRound(bool respawnPlayers, bool /*assignTeams*/, Team /*nextTeam*/, float delaySecs) {
    if (!respawnPlayers) return;
    if (GameMode::CurrentRespawnMode() == RespawnMode::ConnectedRespawn) {
        AdvanceToSpawnPoint(SpawnDirection::Forward, delaySecs, false, false);
    } else {
        ForceRespawnPlayer(delaySecs, false, false, SpawnGroup::Undefined);
    }
}

void AvatarBase::OnEndRound(bool respawnPlayers, float delaySecs) {
    // Drops a respawn left over from a death in the round, so that the queue does not bring the
    // avatar back on top of the respawn below.
    respawnQueued = false;
    ForceStatUpdate();
    if (respawnPlayers) ForceRespawnPlayer(delaySecs, false, false, SpawnGroup::Undefined);
}

}  // namespace qh
