/*
 * Keeps the list of player avatars and takes each one from creation to removal. OnCreate turns
 * away avatars that were not spawned over the network, enters the others in the list, and finds
 * the camera rig before networking is set up with it. The static lookups search that list by view
 * id, network player or actor number, while the local avatar is also kept apart for direct access.
 * The view and aim queries answer from the camera rig for the local player and from the body for
 * others.
 */
#include "game/avatar/avatar_player.h"

#include "engine/net/network.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/loading/scenes.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player_events.h"
#include "game/body/avatar_body.h"
#include "game/hands/attach_point.h"
#include "game/hands/hand_controller.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/net/net_manager.h"
#include "game/presentation/camera/scene_camera.h"

namespace qh {

void AvatarPlayer::Describe(Type<AvatarPlayer>& type) {
    QH_FIELDS(type.Base<AvatarBase>(), handModelType, enableCollision, snapTurnDelay, stepSound, defaultStepDistance,
              leftFootOffset, rightFootOffset, maxEffect, smoothTime, suspension);
}

// The registry.

const AvatarPlayer::PlayerDef* AvatarPlayer::GetLocalPlayer() {
    // The cache holds the avatar, not the entry, and its id is looked up again on each call. An
    // avatar that has left the list is therefore not returned from the cache. With an empty cache
    // the id is -1, which finds nothing.
    if (const PlayerDef* cached = FindPlayer(cachedLocalPlayerAvatar ? cachedLocalPlayerAvatar->ViewID() : -1)) {
        return cached;
    }
    const PlayerDef* found = FindPlayer(&Network::LocalPlayer());
    cachedLocalPlayerAvatar = found ? found->avatar : nullptr;
    return found;
}

Ref<Object> AvatarPlayer::GetLocalPlayerObject() {
    return localAvatar ? Ref<Object>(localAvatar->GetObject()) : nullptr;
}

Ref<AvatarPlayer> AvatarPlayer::Find(int viewID) {
    const PlayerDef* entry = FindPlayer(viewID);
    return entry ? entry->avatar : nullptr;
}

Ref<AvatarPlayer> AvatarPlayer::Find(Ref<NetPlayer> player) {
    const PlayerDef* entry = FindPlayer(player);
    return entry ? entry->avatar : nullptr;
}

Ref<AvatarPlayer> AvatarPlayer::FindByActorID(int actorID) {
    // -1 means no actor and is turned away before the search.
    if (actorID == -1) return nullptr;
    for (const PlayerDef& entry : players) {
        if (entry.netPlayer && entry.netPlayer->ActorNumber() == actorID) return entry.avatar;
    }
    return nullptr;
}

// Falls back to the id as text, so 1001 gives "1001". This also covers an entry without a network
// player, as can exist offline.
std::string AvatarPlayer::FindName(int viewID) {
    const PlayerDef* entry = FindPlayer(viewID);
    if (entry && entry->netPlayer) return entry->netPlayer->Nickname();
    return std::to_string(viewID);
}

// The result points into the list itself, so don't keep it across a change to players.
const AvatarPlayer::PlayerDef* AvatarPlayer::FindPlayer(int viewID) {
    if (viewID == -1) return nullptr;
    for (const PlayerDef& entry : players) {
        if (entry.id == viewID) return &entry;
    }
    return nullptr;
}

const AvatarPlayer::PlayerDef* AvatarPlayer::FindPlayer(Ref<NetPlayer> player) {
    // Offline entries may have no network player. Without this check a null argument would match
    // the first of them.
    if (!player) return nullptr;
    for (const PlayerDef& entry : players) {
        if (entry.netPlayer == player) return &entry;
    }
    return nullptr;
}

// An avatar counts as spawned once its spawn index is 0 or more; -1 is the state before that.
int AvatarPlayer::GetNumPlayersSpawned() {
    int count = 0;
    for (const PlayerDef& entry : players) count += entry.avatar && entry.avatar->SpawnIndex() >= 0 ? 1 : 0;
    return count;
}

// Looks only at IsDead, so a player who has not spawned yet counts too unless marked dead.
int AvatarPlayer::GetNumPlayersAlive() {
    int count = 0;
    for (const PlayerDef& entry : players) count += entry.avatar && !entry.avatar->IsDead() ? 1 : 0;
    return count;
}

float AvatarPlayer::GetDistanceSqrFromLocalAvatar(const Object& other) {
    // Without a local avatar, everything counts as 100 m away, since 100 squared is 10000.
    if (!localAvatar) return 10000.0f;
    return SqrDistance(localAvatar->Position(), other.Position());
}

void AvatarPlayer::RemoveFromStaticLists(Ref<NetPlayer> player) {
    if (const Ref<AvatarPlayer> avatar = Find(player)) avatar->RemoveFromStaticLists();
}

// Takes the avatar out of the base's lists, both player lists and the running game mode's ready
// players. The loop stops right after the removal, because the list it walks has just changed.
void AvatarPlayer::RemoveFromStaticLists() {
    AvatarBase::RemoveFromStaticLists();
    for (int i = 0; i < players.Count(); ++i) {
        if (players[i].avatar != this) continue;
        players.RemoveAtFast(i);
        break;
    }
    allPlayers.RemoveFast(this);
    if (GameMode::IsValid() && currentGameMode) GameMode::Get()->RemoveReadyPlayer(this, true);
}

// The life of an avatar.

void AvatarPlayer::OnCreate() {
    AvatarBase::OnCreate();
    entType = EntityType::Player;
    // A player avatar must come from a network spawn. One placed in the scene is switched off
    // before it can reach the lists.
    if (!netView || netView->IsSceneView()) {
        Log::Error("[AvatarPlayer] Error player avatar enabled in scene! {}", Scenes::ActiveName());
        GetObject().SetActive(false);
        return;
    }
    RegisterPlayer();
    AddCharacterEvents();
    // Must come before InitNetworking, which needs the rig found here and does nothing without
    // one.
    if (IsLocal() || !NetManager::IsValid()) FindPlayerCamera();
    InitNetworking(IsLocal(), defaultCameraRig);
}

void AvatarPlayer::RegisterPlayer() {
    // A missing owner is accepted only offline, where there may be none.
    if (!netView->Owner() && !Network::IsOffline()) return;
    players.Add({this, netView->Owner(), GetObject(), ViewID()});
    allPlayers.Add(this);
    if (IsLocal()) localAvatar = this;
}

void AvatarPlayer::AddCharacterEvents() {
    // Inactive children are searched too, so a hidden model does not get a second component.
    if (GetComponentInChildren<AvatarPlayerEvents>(Inactive::Include)) return;
    // Our figures carry their model straight below the body.
    Ref<Object> model = GetObject().Find("ModelRoot/Model");
    if (!model) model = GetObject().Find("Model");
    if (!model) return Log::Error("[AvatarPlayer] could not find ModelRoot/Model.. character events disabled!");
    model->AddComponent<AvatarPlayerEvents>();
}

void AvatarPlayer::FindPlayerCamera() {
    // Done before the camera search, so the hand models are set up even if no camera is found.
    HandController::InitHandModels(handModelType);
    playerCamera = SceneCamera::Find(CameraType::Main);
    if (!playerCamera) return Log::Error("[AvatarBase] Failed to find the main SceneCamera!");
    defaultCameraRig = currentCameraRig = playerCamera->cameraRig;
}

void AvatarPlayer::OnStart() {
    AvatarBase::OnStart();
    const std::string owner = OwnerPlayer() ? OwnerPlayer()->Nickname() : std::string();
    // For an owner called "abc" this gives "Player_[abc]", and the local player's becomes
    // "Player_[abc]_(Local)". Without an owner the brackets stay empty.
    GetObject().SetName(fmt::format("{}_[{}]", isSpectator ? "Spectator" : "Player", owner));
    if (!IsLocalPlayer()) return;
    GetObject().SetName(Name() + "_(Local)");
    const std::optional<uint8_t> side = FindProperty<uint8_t>(Network::LocalPlayer().GetProperties(), "team");
    // A missing property equals neither 1 nor 2, so it ends as Undefined, just like any other
    // number.
    team = side == 1 ? Team::Red : side == 2 ? Team::Blue : Team::Undefined;
    Log::Info("[AvatarPlayer] Player '{}' starting team = {}", PlayerName(), EnumName(team));
    // Where no manager hands out points, the player stays where it was made.
    if (SpawnIndex() == -1 && !SpawnManager::Instance()) SpawnAt(0, true);
}

void AvatarPlayer::OnDestroy() {
    AvatarBase::OnDestroy();
    // Cleared only if this is still the local avatar, so that a successor registered in the
    // meantime is kept.
    if (localAvatar == this) {
        localAvatar = nullptr;
        cachedLocalPlayerAvatar = nullptr;
    }
    if (isLocomotionInitialized) CompleteCollisionTraces();
}

bool AvatarPlayer::OnDamaged(DamageParams& dmg) {
    // Explosions do no damage in the tutorial: false is returned before the base class sees the
    // hit.
    if (GameManager::IsTutorialLoaded() && dmg.type == EDamageType::Explosive) return false;
    return AvatarBase::OnDamaged(dmg);
}

bool AvatarPlayer::IsInvulnerable() const {
    return AvatarBase::IsInvulnerable() || (cmdInvulnerable.Get() && IsLocalPlayer());
}

void AvatarPlayer::SetCurrentGameMode(Ref<GameMode> gameMode, bool active) {
    AvatarBase::SetCurrentGameMode(gameMode, active);
    if (active) inhibitDyingWhenLeaving = false;
}

void AvatarPlayer::OnDead(Vec3 hitVector, int killerViewID, WeaponType weaponType) {
    // A death is dropped while the avatar is leaving, or when a game mode exists but this avatar
    // is not in it. With no game mode at all, the death goes through.
    if (inhibitDyingWhenLeaving || (GameMode::IsValid() && !currentGameMode)) return;
    AvatarBase::OnDead(hitVector, killerViewID, weaponType);
}

Ref<Object> AvatarPlayer::GetLookAtTransform() const {
    // The camera also stands in for another player without a body. The result is null if there is
    // no rig either, so callers must check it.
    if (IsLocalPlayer() || !Body()) return CameraRig() ? CameraRig()->centerEyeAnchor : nullptr;
    return Body()->centerEyeProxy;
}

Ref<Object> AvatarPlayer::GetAimingTransform() const {
    if (IsLocalPlayer() || !Body()) return CameraRig() ? CameraRig()->centerEyeAnchor : nullptr;
    return cachedChestTransform;
}

Ref<Object> AvatarPlayer::GetVisTestTransform(bool precisionAiming) const {
    if (IsLocalPlayer() || !Body()) return CameraRig() ? CameraRig()->centerEyeAnchor : nullptr;
    // Precise aiming tests for the head, otherwise for the chest.
    return precisionAiming ? cachedHeadTransform : cachedChestTransform;
}

std::vector<Ref<AttachPoint>> AvatarPlayer::GatherAttachPoints() const {
    std::vector<Ref<AttachPoint>> points = AvatarBase::GatherAttachPoints();
    const Ref<TrackedRig> rig = CameraRig();
    // Only our own avatar adds the points on the camera rig, including those on inactive objects.
    if (rig && IsMine()) rig->GetObject().CollectComponents(points, Inactive::Include);
    return points;
}

}  // namespace qh
