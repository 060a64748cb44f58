/*
 * Spawns the local player's networked object, either an avatar or the prefab for voice players.
 * DropInNetworkPlayer checks the conditions and calls DropInPlayer, which has ChoosePlayerPrefab
 * fill the cached prefab name and variation, then instantiates and activates the avatar. If remote
 * avatars are to follow the local anchors, it also starts a routine that copies the tracked head
 * and hand poses to the new body every frame.
 */
#include "engine/base/text/format.h"
#include "engine/net/network.h"
#include "engine/xr/tracked_rig.h"
#include "game/app/game_manager.h"
#include "game/app/game_settings.h"
#include "game/avatar/avatar_player.h"
#include "game/body/avatar_body.h"
#include "game/net/net_manager.h"

namespace qh {

// A spectator gets the spectator prefab whatever else is set. For a player, a profile goes before
// the random pick, and the default prefab is used when neither applies.
void NetManager::ChoosePlayerPrefab(bool isSpectator) {
    const Ref<GameManager> game = GameManager::Instance();
    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    if (!isSpectator && profile) {
        cachedPrefabName = profile->GetAvatarPrefabName();
        cachedPrefabVariation = profile->GetAvatarVariation();
    } else if (!isSpectator && game && game->randomizePrefabs) {
        // One pick holds for the whole run.
        if (cachedPrefabVariation != CharacterVariation::Undefined) return;
        cachedPrefabName = game->GetRandomPlayerPrefab(cachedPrefabVariation);
    } else {
        cachedPrefabName = isSpectator ? defaultSpectatorPrefabName : defaultPlayerPrefabName;
        cachedPrefabVariation = CharacterVariation::Outlaw_01;
    }
}

bool NetManager::DropInPlayer(bool force, const std::optional<SpawnLocation>& customSpawn) {
    // Going offline joins within the frame, when the avatar of the last room has lost its view but is not yet gone.
    const Ref<AvatarPlayer> current = AvatarPlayer::GetLocalAvatar();
    // The avatar counts as present only while its view id still leads to the very view it holds.
    // Then nothing is spawned and the call succeeds.
    if (!force && current && NetView::Find(current->ViewID()) == current->netView) return true;
    UpdatePing();
    const bool isSpectator = GameSettings::GetBool(GameSettings::spectator_mode);
    ChoosePlayerPrefab(isSpectator);

    const auto [position, rotation] = customSpawn.value_or(SpawnLocation{});
    // Looked up before the spawn, since a search made afterwards could find the new avatar's body
    // instead.
    const Ref<AvatarBody> localBody = remoteAvatarFollowsLocalAnchors ? Scenes::Find<AvatarBody>() : nullptr;
    // The extra values go in a fixed order: variation, spectator flag, and whether a custom spawn
    // was given. Whoever unpacks them depends on that order.
    const Ref<Object> avatar = Network::Instantiate(
        cachedPrefabName, position, rotation, {ToValue(cachedPrefabVariation), isSpectator, customSpawn.has_value()});
    const std::string variation = EnumName(cachedPrefabVariation);
    if (!avatar) {
        Log::Error("[NetManager] Failed to spawn player prefab: {}  Variation: {}", cachedPrefabName, variation);
        return false;
    }
    avatar->SetActive(true);
    if (remoteAvatarFollowsLocalAnchors) {
        const Ref<AvatarBody> remoteBody = avatar->GetComponentInChildren<AvatarBody>();
        if (!remoteBody) Log::Error("No remote character found");
        StartRoutine(StreamAnchors(localBody, remoteBody));
    }
    Log::Info("[NetManager] Spawning player prefab: {}  Variation: {}", cachedPrefabName, variation);
    return true;
}

// Takes its references by value, since the routine lives on after DropInPlayer returns. localBody
// supplies no pose; it only helps to decide when to stop. If a body or the rig is missing at the
// start, nothing is passed at all.
Routine NetManager::StreamAnchors(Ref<AvatarBody> localBody, Ref<AvatarBody> remoteBody) {
    const auto pass = [&](Anchor anchor, const Object& from) {
        remoteBody->SetProxyAnchor(anchor, from.LocalPosition(), from.LocalRotation());
    };
    for (const Ref<TrackedRig> rig = TrackedRig::Current(); rig && localBody && remoteBody; co_await NextFrame()) {
        pass(Anchor::CenterEye, *rig->centerEyeAnchor);
        pass(Anchor::LeftHand, *rig->leftHandAnchor);
        pass(Anchor::RightHand, *rig->rightHandAnchor);
    }
}

// A quaternion cannot hold a reflection, so the forward and up axes are mirrored one by one and a
// proper rotation is rebuilt from them.
Quat NetManager::MirorRotation(Quat rotation) {
    return LookRotation(MirrorPosition(rotation * kForward), MirrorPosition(rotation * kUp));
}

// force waives only the test for an earlier spawn; a manager and a room are needed either way.
bool NetManager::DropInNetworkPlayer(bool force, const std::optional<SpawnLocation>& customSpawn) {
    const bool hasSpawned = AvatarPlayer::LocalPlayerHasSpawned();
    if (theNetManager && Network::InRoom() && (force || !hasSpawned))
        return theNetManager->DropInPlayer(force, customSpawn);
    Log::Warning("[NetManager] DropInNetworkPlayer failed: connected = {} inRoom = {} localPlayerHasSpawned = {}",
                 ToText(Network::Client().IsConnected()), ToText(Network::InRoom()), ToText(hasSpawned));
    return false;
}

bool NetManager::DropInVoipPlayer() {
    if (!theNetManager || !Network::InRoom() || Network::IsOffline() || AvatarPlayer::LocalPlayerHasSpawned())
        return false;
    const Ref<Object> player = Network::Instantiate(theNetManager->defaultVoipPlayerPrefabName, kZero, kIdentity);
    if (!player) return false;
    player->SetName("MenuPlayer_" + Network::LocalPlayer().Nickname());
    player->SetActive(true);
    return true;
}

}  // namespace qh
