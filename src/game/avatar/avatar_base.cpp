/*
 * Runs what the avatars of players and bots have in common: identity and ownership, team lists,
 * animation effects, setup and the per-frame update. OnCreate takes over the net view and finds
 * the body; OnStart reads the creation data, sets up the character and requests the first spawn;
 * OnEnable and OnDisable enter the avatar in the shared registries and take it out. Each frame the
 * copy that is IsMine drives regeneration, respawn and stats, while the others apply gaze, IK and
 * hand poses. The team lists are rebuilt whole when the game mode or its ready players change.
 */
#include "game/avatar/avatar_base.h"

#include "engine/net/network.h"
#include "engine/xr/headset.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/app/game_settings.h"
#include "game/avatar/avatar_player.h"
#include "game/body/avatar_body.h"
#include "game/body/builders/avatar_builder.h"
#include "game/body/builders/character_builder.h"
#include "game/body/legs/body_animated_locomotion.h"
#include "game/core/entity_manager.h"
#include "game/core/name_id.h"
#include "game/core/pools/scene_pool.h"
#include "game/hands/attach_point.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/game_variables_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "game/net/voice/voip_manager.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/weapons/weapon.h"

namespace qh {

// nameHash is left out because it is derived: OnCreate computes it from the name.
void AnimEffect::Describe(Type<AnimEffect>& type) {
    QH_FIELDS(type, name, soundFX, fxPrefab, fxDuration, attachPoint, attachTransform);
}

void AvatarBase::Describe(Type<AvatarBase>& type) {
    QH_FIELDS(type.Base<DamageableWithRoomCallbacks>(), weaponPrefab, weaponCount, healthRegenPerSecond,
              delayBeforeRegenSecs, painSoundDelaySecs, headShotDamageMultiplier, defaultSurfaceType, animEffects,
              deathSounds, painSounds, deathModeSounds, headShotSound, defaultProjectileSpeed);
    type
        // Only the senders that each names: the hand poses of a bot come from any of its copies, and a hit is
        // decided by whoever runs the attacker.
        .Remote("OnUpdateHandPoses", &AvatarBase::OnUpdateHandPoses, Sender::Anyone)
        .Remote("OnSetIKMode", &AvatarBase::OnSetIKMode, Sender::Owner)
        .Remote("OnLockPoseableHandToProxy", &AvatarBase::OnLockPoseableHandToProxy, Sender::Owner)
        .Remote("OnUnlockPoseableHand", &AvatarBase::OnUnlockPoseableHand, Sender::Owner)
        .Remote("PlayGesture", &AvatarBase::PlayGesture, Sender::Owner)
        .Remote("HideCharacterModels", &AvatarBase::HideCharacterModels, Sender::Master)
        .Remote("OnDamageDealt", &AvatarBase::OnDamageDealt, Sender::Anyone)
        .Remote("OnKillPlayer", &AvatarBase::OnKillPlayer, Sender::Anyone)
        .Remote("OnSetInvulnerable", &AvatarBase::OnSetInvulnerable, Sender::Anyone)
        .Remote("SendSpawnPosition", &AvatarBase::net_SendSpawnPosition, Sender::Owner)
        .Remote("OnRespawnPlayer", &AvatarBase::OnRespawnPlayer, Sender::OwnerOrMaster)
        .Remote("OnUpdateStats", &AvatarBase::OnUpdateStats, Sender::OwnerOrMaster);
}

// Who and what it is.

const std::string& AvatarBase::PlayerName() const {
    return OwnerPlayer() ? OwnerPlayer()->Nickname() : Name();
}

bool AvatarBase::IsLocal() const {
    return OwnerPlayer() == &Network::LocalPlayer();
}

bool AvatarBase::IsMine() const {
    return netView && netView->IsMine();
}

// IsMine alone is not enough: this machine can also run avatars that are not its player's, as
// OnFrame allows for.
bool AvatarBase::IsLocalPlayer() const {
    return IsMine() && AvatarPlayer::GetLocalAvatar() == this;
}

bool AvatarBase::IsPlayer() const {
    return dynamic_cast<const AvatarPlayer*>(this) != nullptr;
}

bool AvatarBase::IsBot() const {
    return dynamic_cast<const AvatarBot*>(this) != nullptr;
}

// An avatar without an owner of its own counts as the master client's in a room, and as the local
// player's outside one.
Ref<NetPlayer> AvatarBase::Owner() const {
    if (OwnerPlayer()) return OwnerPlayer();
    return Network::InRoom() ? Network::Client().MasterClient() : Ref<NetPlayer>(&Network::LocalPlayer());
}

// With a floor-level tracking origin, head poses already contain the player's height, so nothing
// is added; otherwise cam_height supplies it, 1.78 by default. Other avatars take the height from
// the game variables, or 0 while those are not valid.
float AvatarBase::DefaultAvatarHeight() const {
    if (IsLocalPlayer()) {
        const bool onFloor = Headset::Settings().trackingOrigin == TrackingOrigin::FloorLevel;
        return onFloor ? 0.0f : GameSettings::GetFloat(GameSettings::cam_height);
    }
    return GameVariablesManager::IsValid() ? GameVariablesManager::DefaultPlayerHeight() : 0.0f;
}

Vec3 AvatarBase::Velocity() const {
    return trackedBody && trackedBody->locomotion ? trackedBody->locomotion->Velocity() : kZero;
}

bool AvatarBase::IKEnabled() const {
    return trackedBody && trackedBody->IKEnabled();
}

float AvatarBase::IKWeight() const {
    return trackedBody ? trackedBody->IKWeight() : 0.0f;
}

Ref<ModelBuilder> AvatarBase::ActiveBuilder() const {
    if (avatarBuilder) return avatarBuilder;
    return characterBuilder;
}

Quat AvatarBase::SpawnRotation() const {
    return LookRotation(spawnForward);
}

// Not the opposite of isDead: a spectator, or an avatar that has no spawn point yet, is not alive
// either.
bool AvatarBase::IsAlive() const {
    return spawnPoint && !isSpectator && !isDead;
}

bool AvatarBase::IsHidden() const {
    return !spawnPoint || spawnPoint->IsAvatarHidden();
}

// Registries and finders.

Ref<AvatarBase> AvatarBase::FindAvatar(int viewID) {
    if (viewID == -1) return nullptr;
    return allAvatars.Find([viewID](Ref<AvatarBase> avatar) { return avatar && avatar->ViewID() == viewID; });
}

Ref<AvatarBase> AvatarBase::FindAvatar(Ref<NetPlayer> player) {
    // Without this test a null player would match the first avatar that has no owner.
    if (!player) return nullptr;
    return allAvatars.Find([&player](Ref<AvatarBase> avatar) { return avatar && avatar->OwnerPlayer() == player; });
}

std::string AvatarBase::FindName(int viewID) {
    const Ref<AvatarBase> avatar = FindAvatar(viewID);
    return avatar ? avatar->Name() : std::to_string(viewID);
}

// For a scene view without an owner the master client stands in. An unknown ID, or an avatar with
// neither, logs an error and gives null.
Ref<NetPlayer> AvatarBase::FindNetPlayer(int viewID) {
    const Ref<AvatarBase> avatar =
        allAvatars.Find([viewID](Ref<AvatarBase> found) { return found && found->ViewID() == viewID; });
    if (avatar && avatar->netView) {
        if (avatar->netView->Owner()) return avatar->netView->Owner();
        if (avatar->netView->IsSceneView()) return Network::Client().MasterClient();
    }
    Log::Error("[AvatarBase] Couldn't find AvatarBase for viewID = {}", viewID);
    return nullptr;
}

void AvatarBase::RemoveFromStaticLists() {
    allAvatars.Remove(this);
    myTeam.Remove(this);
    otherTeam.Remove(this);
    redTeam.Remove(this);
    blueTeam.Remove(this);
}

// The match.

void AvatarBase::SetPlayerTeam(Team newTeam) {
    team = newTeam;
    if (avatarBuilder) avatarBuilder->SetTeam(team);
    if (characterBuilder) characterBuilder->SetTeam(team);
}

// A mode can only end itself: an end that arrives for a mode already replaced is ignored, and the
// new one stays. The stats are kept when a mode ends, so kills and score can still be read
// afterwards.
void AvatarBase::SetCurrentGameMode(Ref<GameMode> gameMode, bool active) {
    if (active && gameMode != currentGameMode) {
        currentGameMode = gameMode;
        stats = GameMode::GetGameModeStats();
    } else if (!active && gameMode == currentGameMode) {
        currentGameMode = nullptr;
    }
    SetupTeamLists();
}

// Sorts the ready players as seen from this avatar, on the machine that runs it. For a Red avatar,
// Red entries go to myTeam and Blue ones to otherTeam, while redTeam and blueTeam go by colour
// whoever is looking. An Undefined entry is skipped, unless this avatar is Undefined too: then the
// teams match and it counts as a teammate.
void AvatarBase::SetupTeamLists() {
    if (!IsMine()) return;
    // Clearing comes before the test for a mode, so that the end of a mode leaves the lists empty.
    myTeam.Clear();
    otherTeam.Clear();
    redTeam.Clear();
    blueTeam.Clear();
    if (!currentGameMode) return;

    myTeam.Add(this);
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    const bool thisIsLocal = IsLocalPlayer();
    const Ref<GameMode> active = GameMode::Get();
    const bool ghosts = active && active->enableGhosts;
    // Ghosts of teammates need only the mode's enableGhosts; those of opponents need the
    // show_all_ghosts setting as well, which is off by default.
    const bool enemyGhosts = ghosts && GameSettings::GetBool(GameSettings::show_all_ghosts);
    // A copy, since what hears the shared variables may change the list.
    const FastList<Ref<AvatarBase>> ready = currentGameMode->ReadyPlayers();
    for (int i = 0; i < ready.Count(); ++i) {
        const Ref<AvatarBase> entry = ready[i];
        if (!entry || entry->isSpectator) continue;
        if (thisIsLocal && entry == local) {
            GameVariablesManager::SetIsRedTeam(team == Team::Red);
            GameVariablesManager::SetIsBlueTeam(team == Team::Blue);
        } else if (entry->team == team) {
            myTeam.AddUnique(entry);
            if (entry->trackedBody) entry->trackedBody->EnableGhost = ghosts;
        } else if (entry->team == Team::Undefined) {
            continue;
        } else {
            otherTeam.AddUnique(entry);
            if (entry->trackedBody) entry->trackedBody->EnableGhost = enemyGhosts;
        }
        if (entry->team == Team::Blue) blueTeam.AddUnique(entry);
        if (entry->team == Team::Red) redTeam.AddUnique(entry);
    }
}

void AvatarBase::OnReadyPlayersChanged(Ref<GameMode> gameMode) {
    if (IsMine() && gameMode && gameMode == currentGameMode) SetupTeamLists();
}

int AvatarBase::Kills() const {
    return stats ? stats->Kills() : 0;
}

int AvatarBase::Deaths() const {
    return stats ? stats->TimesDied() : 0;
}

int AvatarBase::Score() const {
    return stats ? stats->Score() : 0;
}

void AvatarBase::SetScore(int value) {
    if (stats) stats->SetScore(value);
    if (IsLocalPlayer()) OnLocalPlayerScoreUpdated.Raise(this, value);
}

int AvatarBase::XPEarned() const {
    return stats ? stats->XPForLevel() : 0;
}

void AvatarBase::SetXPEarned(int value) {
    if (stats) stats->SetXPForLevel(value);
}

// Where others look and aim.

Ref<Object> AvatarBase::GetLookAtTransform() const {
    return trackedBody ? trackedBody->centerEyeProxy : nullptr;
}

Ref<Object> AvatarBase::GetAimingTransform() const {
    return GetLookAtTransform();
}

// Both are cached in OnStart, so this gives null before then and for an avatar without a body.
Ref<Object> AvatarBase::GetVisTestTransform(bool precisionAiming) const {
    return precisionAiming ? cachedHeadTransform : cachedChestTransform;
}

Ref<Object> AvatarBase::GetAvatarTransform(HumanoidBone bone) const {
    return trackedBody ? trackedBody->GetAvatarTransform(bone) : nullptr;
}

// Voice and the headset.

bool AvatarBase::IsMuted() const {
    return VoipManager::Instance() && VoipManager::Instance()->IsPlayerMuted(OwnerPlayer());
}

void AvatarBase::SetIsTalking(bool talking) {
    if (std::exchange(isTalking, talking) == talking) return;
    // The start of a muted player is held back but the stop is raised even then, so a mute in
    // mid-speech cannot leave listeners showing the player as talking.
    if (!talking || !IsMuted()) OnPlayerTalking.Raise(this, talking);
}

void AvatarBase::RecenterPose() {
    if (!IsLocalPlayer()) return;
    Headset::Recenter();
    CallAfter(0.1f, &AvatarBase::RaiseRecenteredPose);
}

void AvatarBase::RaiseRecenteredPose() {
    OnRecenteredPose.Raise(this);
}

// Finds the effect by the hash of its name and plays its sound and its visual effect at the
// avatar. A missing attach point is only logged; the effect still starts.
void AvatarBase::OnPlayAnimEffect(const std::string& fxName, Ref<AttachPoint> /*attachPoint*/) {
    const int hash = StringHash(fxName);
    if (hash == 0) return;
    const auto effect = std::ranges::find(animEffects, hash, &AnimEffect::nameHash);
    if (effect == animEffects.end()) return;

    effect->soundFX.PlayAt(Position());
    if (!effect->attachTransform && !FindAttachPoint(effect->attachPoint)) {
        Log::Warning("[AvatarBase] couldn't find anim event attach point or transform: {}", effect->name);
    }
    // A duration under two seconds is raised: 0.5 plays for 2, while 3 stays 3.
    FXManager::StartFX(effect->fxPrefab, Position(), kIdentity, effect->attachTransform,
                       std::max(effect->fxDuration, 2.0f));
}

// Lifecycle.

void AvatarBase::OnCreate() {
    DamageableWithRoomCallbacks::OnCreate();
    evWriteStream.Reserve(GameModeStats::kMostSentValues);
    prefabName = Name();
    // "(Clone)" is seven characters long, so "Deputy(Clone)" becomes "Deputy".
    if (const size_t clone = prefabName.find("(Clone)"); clone != std::string::npos) prefabName.erase(clone, 7);
    realHealth = health;
    if (netView) {
        netView->ClearObserved();
        netView->Observe(this);
        netView->synchronization = Synchronization::UnreliableOnChange;
    }
    stats = GameMode::GetGameModeStats();
    trackedBody = GetComponentInChildren<AvatarBody>(Inactive::Include);
    if (!trackedBody && !isSpectator) Log::Error("[AvatarBase] Failed to find 'TrackedBody' component on {}", Name());
    // Hashed once here so that OnPlayAnimEffect compares integers, not names.
    for (AnimEffect& effect : animEffects) effect.nameHash = StringHash(effect.name);
    voSoundOffset = Vec3(0.0f, DefaultAvatarHeight(), 0.0f);
    if (!subscribedToNetEvents) SubscribeToNetEvents();
}

void AvatarBase::OnStart() {
    if (trackedBody) {
        cachedHeadTransform = trackedBody->GetAvatarTransform(HumanoidBone::Head);
        cachedChestTransform = trackedBody->GetAvatarTransform(HumanoidBone::Chest);
    }
    avatarBuilder = GetComponentInChildren<AvatarBuilder>(Inactive::Include);
    characterBuilder = GetComponentInChildren<CharacterBuilder>(Inactive::Include);

    bool customSpawn = false;
    const Value::List none;
    const Value::List& data = netView ? netView->CreationData() : none;
    // The entries are, in order, the character, whether this is a spectator, and whether its first
    // spawn is custom. A short list will do: with one entry both flags are false. A character that
    // cannot be read becomes Outlaw_01.
    if (!IsBot() && !data.empty()) {
        characterVariation = FromValue<CharacterVariation>(data[0]).value_or(CharacterVariation::Outlaw_01);
        isSpectator = data.size() > 1 && FromValue<bool>(data[1]).value_or(false);
        customSpawn = data.size() > 2 && FromValue<bool>(data[2]).value_or(false);
        if (avatarBuilder) avatarBuilder->SetupCharacter(this, characterVariation);
        if (characterBuilder) characterBuilder->SetupCharacter(this, characterVariation);
    }

    attachPoints = GatherAttachPoints();
    apLookup.clear();
    if (IsMine()) {
        for (const Ref<AttachPoint>& point : attachPoints) point->isMine = true;
    }
    firstSpawnIsCustom = customSpawn;
    RequestInitialSpawn(customSpawn);
    // Set last: OnEnable reads it to tell a later enabling from the first, which comes before
    // OnStart has run.
    isInitialized = true;
}

void AvatarBase::OnEnable() {
    DamageableWithRoomCallbacks::OnEnable();
    // While a pool fills, its copies stay out of the registries and subscriptions; OnDisable makes
    // the same test, so the two stay paired.
    if (ScenePool::isInitializing) return;
    allAvatars.AddUnique(this);
    EntityManager<AvatarBase>::Add(*this);
    // Dropping any earlier subscription first keeps a second OnEnable from making each event
    // arrive twice.
    GameMode::OnReadyPlayersChanged.Unsubscribe(this);
    GameMode::OnRoundStarted.Unsubscribe(this);
    GameMode::OnReadyPlayersChanged.Subscribe(this, &AvatarBase::OnReadyPlayersChanged);
    GameMode::OnRoundStarted.Subscribe(this, &AvatarBase::OnRoundStarted);
    if (IsMine()) {
        // On the first enabling OnStart has yet to gather the attach points, so the weapons wait
        // about a frame; later they are set up at once.
        if (isInitialized) {
            InitWeapons();
        } else {
            CallAfter(Time::Delta(), &AvatarBase::DelayedInitWeapons);
        }
    }
    StopDelayedRespawn();
}

void AvatarBase::OnDisable() {
    DamageableWithRoomCallbacks::OnDisable();
    if (ScenePool::isInitializing) return;
    allAvatars.Remove(this);
    EntityManager<AvatarBase>::Remove(*this);
    GameMode::OnReadyPlayersChanged.Unsubscribe(this);
    GameMode::OnRoundStarted.Unsubscribe(this);
    ReleaseWeapons(false);
    RemoveFromStaticLists();
    if (spawnPoint) spawnPoint->Release();
    StopDelayedRespawn();
}

void AvatarBase::OnDestroy() {
    DamageableWithRoomCallbacks::OnDestroy();
    ReleaseWeapons(true);
    // The net subscription stays while allAvatars still has an entry; OnDisable is what takes an
    // avatar out of it.
    if (allAvatars.Count() == 0 && subscribedToNetEvents) UnsubscribeFromNetEvents();
}

void AvatarBase::OnFrame() {
    if (IsMine()) {
        UpdateRegeneration();
        UpdateRespawnQueue();
        UpdateStatsSync();
        enableRemoteIK = ShouldEnableRemoteIK();
        if (!IsLocalPlayer() && trackedBody) {
            trackedBody->ikControllerLeftHand.isTracked = true;
            trackedBody->ikControllerRightHand.isTracked = true;
        }
    } else {
        if (lookAtTarget) UpdateLookAtTarget();
        if (trackedBody) {
            // IK needs both the flag and a living avatar, so a dead copy drops it whatever
            // enableRemoteIK says.
            trackedBody->SetUserIKEnabled(enableRemoteIK && !isDead);
            UpdateHandPoses();
        }
    }
    UpdateLocomotion();
}

// Measures, for each other player, the angle between where that player looks and the line from
// there to this avatar's eyes, and keeps the smallest: of two players 40 and 10 degrees off, the
// second wins.
void AvatarBase::UpdateLookAtTarget() {
    if (IsLocalPlayer() || !trackedBody || !spawnPoint) return;
    const Ref<Object> own = GetLookAtTransform();
    if (!own) return;

    // The eyes meet those of the player who looks most nearly at this one.
    float bestAngle = 180.0f;
    Ref<Object> best;
    const FastList<AvatarPlayer::PlayerDef>& players = AvatarPlayer::Get();
    for (int i = 0; i < players.Count(); ++i) {
        const Ref<AvatarPlayer> candidate = players[i].avatar;
        if (!candidate || candidate == this || !candidate->Body()) continue;
        const Ref<Object> look = candidate->GetLookAtTransform();
        if (!look) continue;
        // Points from the candidate to this avatar; reversed, a player looking straight here would
        // measure 180 degrees instead of 0.
        const Vec3 line = own->Position() - look->Position();
        if (SqrLength(line) <= 1e-10f) continue;  // no direction to measure against
        const float angle = Angle(look->Forward(), line);
        if (angle < bestAngle) {
            bestAngle = angle;
            best = look;
        }
    }
    // With no candidate the earlier target stays.
    if (best) trackedBody->SetLookAtTarget(best);
}

}  // namespace qh
