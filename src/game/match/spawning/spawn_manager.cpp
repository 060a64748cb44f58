/*
 * Gives avatars their spawn points, passed between clients as indices into spawnPoints. An
 * ordinary request goes to the master, where a search fills potentialList, DrawFromCandidates
 * picks one entry, the point is taken for the view, and SpawnPlayerAt or RespawnPlayerAt tells all
 * clients, ending in PlaceAvatar. A tagged request is drawn by the asking client, which calls
 * everyone itself. The searches share potentialList, so each must fill it and draw before the next
 * begins. After a change of master, the new one rebuilds the occupied points from where the
 * avatars stand.
 */
#include "game/match/spawning/spawn_manager.h"

#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_base.h"
#include "game/match/game_mode.h"
#include "game/presentation/camera/scene_camera.h"
#include "game/presentation/visibility/occlusion_manager.h"

namespace qh {

namespace {

std::string NameOf(int viewID) {
    const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(viewID);
    return avatar ? avatar->PlayerName() : "n/a";
}

/// Those taking part: the mode's ready list, or every avatar when no mode runs.
const FastList<Ref<AvatarBase>>& Participants() {
    return GameMode::IsValid() ? GameMode::Get()->ReadyPlayers() : AvatarBase::allAvatars;
}

}  // namespace

void SpawnManager::Describe(Type<SpawnManager>& type) {
    QH_FIELDS(type.Base<BaseNetworkObject>(), defaultSpawnGroup, defaultSpawnTag, validTags);
    // The two request calls are open to anyone but do their work only on the master; the spawn
    // group is accepted from the master alone.
    type.Remote("SendRequestSpawnPosition", &SpawnManager::SendRequestSpawnPosition, Sender::Anyone)
        .Remote("SendConnectedSpawnPosition", &SpawnManager::SendConnectedSpawnPosition, Sender::Anyone)
        // Tagged points are placed by the client that asks; MayPlace checks the rest.
        .Remote("SpawnPlayerAt", &SpawnManager::SpawnPlayerAt, Sender::Anyone)
        .Remote("RespawnPlayerAt", &SpawnManager::RespawnPlayerAt, Sender::Anyone)
        .Remote("net_SetSpawnGroup", &SpawnManager::net_SetSpawnGroup, Sender::Master);
}

void SpawnManager::OnCreate() {
    BaseNetworkObjectWithRoomCallbacks::OnCreate();
    theSpawnManager = this;
    if (!HasView()) Log::Error("[SpawnManager] {} has no view", GetObject().Path());

    for (const Ref<SpawnPoint>& point : Scenes::FindAll<SpawnPoint>()) allPoints.Add(point);
    for (const Ref<SpawnPoint>& point : allPoints) {
        if (!point) continue;
        if (point->pointType == SpawnPoint::SpawnType::Spectator) spectatorPoints.Add(point);
        if (point->pointType == SpawnPoint::SpawnType::Tagged) taggedPoints.Add(point);
        // The count before adding is the point's own position. Empty entries get no number: from
        // A, null, B the indices are A = 0 and B = 1. Spectator and tagged points are numbered
        // here as well, so their indices work in the same calls.
        point->originalIdx = spawnPoints.Count();
        spawnPoints.Add(point);
    }
    spawnGroup = defaultSpawnGroup;
}

void SpawnManager::OnStart() {
    // Once the town has been reloaded, the tag that the game manager holds is left alone.
    if (!GameManager::HasTownBeenReloaded()) GameManager::SetActiveSpawnTag(defaultSpawnTag);
}

void SpawnManager::OnDestroy() {
    // Another manager may have registered itself in the meantime, and its entry must survive the
    // end of this one.
    if (theSpawnManager == this) theSpawnManager = nullptr;
}

// Queries.

Ref<SpawnPoint> SpawnManager::GetSpawnPoint(int idx) {
    if (!theSpawnManager || idx < 0 || idx >= theSpawnManager->spawnPoints.Count()) return nullptr;
    return theSpawnManager->spawnPoints[idx];
}

SpawnGroup SpawnManager::ActiveGroup() {
    return theSpawnManager->spawnGroup;
}

SpawnGroup SpawnManager::GetSpawnGroup() {
    return theSpawnManager ? theSpawnManager->spawnGroup : SpawnGroup::All;
}

const SpawnManager::SpawnPointList& SpawnManager::AllPoints() {
    // An empty list that lives as long as the program, so that a reference can be returned without
    // a manager.
    static const SpawnPointList none;
    return theSpawnManager ? theSpawnManager->allPoints : none;
}

const SpawnManager::SpawnPointList& SpawnManager::SpectatorPoints() {
    static const SpawnPointList none;
    return theSpawnManager ? theSpawnManager->spectatorPoints : none;
}

const ReorderableList<std::string>* SpawnManager::ValidTags() {
    return theSpawnManager ? &theSpawnManager->validTags : nullptr;
}

Ref<TrackedRig> SpawnManager::GetCameraType(int spawnIdx, CameraType cameraType) {
    const Ref<SpawnPoint> point = GetSpawnPoint(spawnIdx);
    if (!point) {
        Log::Warning("[SpawnManager] Invalid spawn point for GetCameraType({})", spawnIdx);
        return nullptr;
    }
    // Inactive cameras count too, and the point's own cameras come before a search of the scene.
    for (const Ref<SceneCamera>& camera : point->GetComponentsInChildren<SceneCamera>(Inactive::Include)) {
        if (camera->cameraType == cameraType) return camera->cameraRig;
    }
    return SceneCamera::FindCameraRig(cameraType);
}

// The spawn group.

void SpawnManager::SetSpawnGroup(SpawnGroup group) {
    if (!theSpawnManager) return;
    Log::Info("[SpawnManager] Setting spawn group = {}", EnumName(group));
    theSpawnManager->spawnGroup = group;
}

void SpawnManager::rpc_SetSpawnGroup(SpawnGroup group) {
    if (!theSpawnManager) return;
    // Receivers take this call from the master only, so any other client changes just its own
    // group. The master sets nothing directly here; its own change comes with the call to all.
    if (Network::InRoom() && Network::IsMasterClient() && theSpawnManager->netView) {
        theSpawnManager->netView->Call(&SpawnManager::net_SetSpawnGroup, To::All, static_cast<int>(group));
    } else {
        SetSpawnGroup(group);
    }
}

void SpawnManager::net_SetSpawnGroup(int group) {
    // The group arrives as a plain number, so it is checked before it can become the current
    // group.
    if (!IsEnumMember(static_cast<SpawnGroup>(group))) {
        Log::Warning("[SpawnManager] net_SetSpawnGroup: no group {}", group);
        return;
    }
    SetSpawnGroup(static_cast<SpawnGroup>(group));
}

void SpawnManager::SetEventSpawns(SpawnGroup startingGroup, Ref<Object> spawnPointParent) {
    if (!theSpawnManager) return;
    SpawnPointList& eventPoints = theSpawnManager->eventPoints;
    eventPoints.Clear();
    // With no parent, the scene's points are back in use and the current group stays as it was.
    if (!spawnPointParent) return;
    // The points must have been in the scene when OnCreate ran: searches return originalIdx, which
    // is set there and must fit spawnPoints.
    for (const Ref<SpawnPoint>& point : spawnPointParent->GetComponentsInChildren<SpawnPoint>()) eventPoints.Add(point);
    theSpawnManager->spawnGroup = startingGroup;
}

void SpawnManager::ResetEventSpawns(SpawnGroup group) {
    if (!theSpawnManager) return;
    SetSpawnGroup(group);
    theSpawnManager->eventPoints.Clear();
}

// Requests.

bool SpawnManager::VerifyNetworkConnection() {
    if (!Network::Client().IsConnected()) {
        Log::Error("[SpawnManager] ERROR - Requesting spawn position before connected!");
        return false;
    }
    if (!Network::InRoom()) {
        Log::Error("[SpawnManager] ERROR - Requesting spawn position before in a room!");
        return false;
    }
    return true;
}

bool SpawnManager::RequestSpawnPosition(int viewID, Team team, SpawnGroup spawnGroup, std::string_view tag,
                                        bool bCustomSpawnLocation) {
    // A tagged request ignores the team, and a request for any other group ignores the tag.
    if (spawnGroup == SpawnGroup::Tagged) return RequestTaggedPosition(viewID, tag, false, bCustomSpawnLocation);
    return SendRequest(viewID, team, false, spawnGroup, bCustomSpawnLocation);
}

bool SpawnManager::RequestRespawnPosition(int viewID, Team team, SpawnGroup spawnGroup, std::string_view tag,
                                          bool bCustomSpawnLocation) {
    if (spawnGroup == SpawnGroup::Tagged) return RequestTaggedPosition(viewID, tag, true, bCustomSpawnLocation);
    return SendRequest(viewID, team, true, spawnGroup, bCustomSpawnLocation);
}

bool SpawnManager::SendRequest(int viewID, Team team, bool respawn, SpawnGroup spawnGroup, bool bCustomSpawnLocation) {
    if (!VerifyNetworkConnection() || !theSpawnManager || !theSpawnManager->netView) return false;
    theSpawnManager->netView->Call(&SpawnManager::SendRequestSpawnPosition, To::Master, viewID, team, respawn,
                                   spawnGroup, bCustomSpawnLocation);
    // True says only that the request was sent. If the master finds no point and the view holds
    // none, it logs a warning and sends no answer.
    return true;
}

bool SpawnManager::RequestConnectedRespawnPosition(int viewID, SpawnDirection connection, int currentSpawnIdx,
                                                   bool zoneChange) {
    if (!VerifyNetworkConnection() || !theSpawnManager || !theSpawnManager->netView) return false;
    theSpawnManager->netView->Call(&SpawnManager::SendConnectedSpawnPosition, To::Master, viewID,
                                   static_cast<int>(connection), currentSpawnIdx, zoneChange);
    return true;
}

bool SpawnManager::RequestTaggedPosition(int viewID, std::string_view tag, bool respawn, bool bCustomSpawnLocation) {
    const auto fail = [&] {
        Log::Error("[SpawnManager] ERROR: Couldn't find tagged ('{}') spawn point for :{}", tag, NameOf(viewID));
        return false;
    };
    // A missing manager, no free point with the tag and a missing view all end in the same error
    // and false.
    if (!theSpawnManager) return fail();
    potentialList.Clear();
    for (const Ref<SpawnPoint>& point : theSpawnManager->taggedPoints) {
        if (point && point->GetObject().IsActive() && !point->IsOccupied(viewID) && point->IsTagged(tag))
            potentialList.Add(point);
    }
    const int idx = theSpawnManager->DrawFromCandidates();
    if (idx < 0 || !theSpawnManager->netView) return fail();
    // The receivers accept this from a client that isn't the master because MayPlace lets a caller
    // put its own avatar on a tagged point.
    theSpawnManager->netView->Call(respawn ? &SpawnManager::RespawnPlayerAt : &SpawnManager::SpawnPlayerAt, To::All,
                                   viewID, idx, bCustomSpawnLocation);
    return true;
}

// On the master.

void SpawnManager::SendRequestSpawnPosition(int viewID, Team team, bool respawn, SpawnGroup targetGroup,
                                            bool bCustomSpawnLocation) {
    // Only one client may give out points; two doing so could choose the same point for different
    // avatars.
    if (!Network::IsMasterClient()) return;
    // The team comes over the network and is checked here. A group number without a case of its
    // own ends in the default of SearchGroup.
    if (!IsEnumMember(team)) {
        Log::Warning("[SpawnManager] SendRequestSpawnPosition: no team {}", static_cast<int>(team));
        return;
    }
    const std::string name = NameOf(viewID);
    // An undefined group is reported only while a mode runs, but it is searched as All either way.
    if (targetGroup == SpawnGroup::Undefined) {
        if (GameMode::IsValid()) {
            Log::Error(
                "[SpawnManager] ERROR - SendRequestSpawnPosition called with target group UNDEFINED - player {} "
                "targetGroup = Undefined spawnGroup = {}",
                name, EnumName(spawnGroup));
        }
        targetGroup = SpawnGroup::All;
    }

    // Looked up before Take marks a further point for the same view, since the lookup returns the
    // first match and could then give the new point instead of the old one.
    const int held = FindHeldSpawn(viewID);
    int idx = SearchGroup(targetGroup, team, viewID);
    if (idx < 0 && held < 0) {
        Log::Warning("[SpawnManager] COULD NOT FIND A FREE SPAWN POSITION !! spawnGroup {}", EnumName(targetGroup));
        return;
    }
    if (idx >= 0) {
        spawnPoints[idx]->Take(viewID);
    } else {
        // Nothing is free, so the avatar is sent to the point it already holds.
        idx = held;
    }
    netView->Call(respawn ? &SpawnManager::RespawnPlayerAt : &SpawnManager::SpawnPlayerAt, To::All, viewID, idx,
                  bCustomSpawnLocation);
    // The old point is given up only when the avatar really moves. Held 4 and found 7 releases 4;
    // held 4 and found nothing makes idx 4, which stays taken.
    if (held >= 0 && held != idx) ReleaseAt(held);
}

void SpawnManager::SendConnectedSpawnPosition(int viewID, int connectionDirection, int currentSpawnIdx,
                                              bool zoneChange) {
    if (!Network::IsMasterClient()) return;
    const auto direction = static_cast<SpawnDirection>(connectionDirection);
    // An index of -1 is allowed and means that the client names no current point.
    if (!IsEnumMember(direction) || currentSpawnIdx < -1 || currentSpawnIdx >= spawnPoints.Count()) {
        Log::Warning("[SpawnManager] SendConnectedSpawnPosition: bad direction {} or index {}", connectionDirection,
                     currentSpawnIdx);
        return;
    }

    const int held = FindHeldSpawn(viewID);
    // A view that holds a point can move on only from that one. A view that holds none gets past
    // this check with any index in range.
    if (held >= 0 && held != currentSpawnIdx) {
        Log::Warning("[SpawnManager] spawn index verify in SendConnectedSpawnPosition failed!  wanted {} found {}",
                     currentSpawnIdx, held);
        return;
    }

    // The starting point comes from the master's own record, not from the index the client sent.
    Ref<SpawnPoint> current = held >= 0 ? spawnPoints[held] : nullptr;
    if (zoneChange && current && current->zoneEntrySpawn) {
        // From a zone's entry point the search starts one step further forward. That point serves
        // only as the start and is not taken.
        const int entry = FindConnectedSpawn(*current, SpawnDirection::Forward);
        if (entry >= 0) {
            Log::Error("[SpawnManager] moved {} into a valid spawn before changing zones",
                       AvatarBase::FindName(viewID));
            current = spawnPoints[entry];
        }
    }

    // A place of the other side leads that side's way. Who stands on one (put there before its side was known) goes
    // on from a place of its own side, of the same kind and in the same zone.
    const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(viewID);
    const Team side = avatar ? avatar->CurrentTeam() : Team::Undefined;
    if (current && side != Team::Undefined && current->team != Team::Undefined && current->team != side) {
        // The first match is enough and may be occupied, because it is only where the search
        // starts. Without a match the current point stays the start.
        for (const Ref<SpawnPoint>& point : spawnPoints) {
            if (point && point->team == side && point->pointType == current->pointType &&
                point->zoneId == current->zoneId) {
                current = point;
                break;
            }
        }
    }

    int idx = current ? FindConnectedSpawn(*current, direction) : -1;
    bool kept = false;
    // With no connection found, the avatar stays where the client says it is. For example, held -1
    // and currentSpawnIdx 5 gives idx 5 with kept set, while held -1 and currentSpawnIdx -1 ends
    // in the warning below.
    if (idx < 0 && currentSpawnIdx >= 0) {
        Log::Error("[SpawnManager] ERROR - Could not find a {} spawn point from {} zone = {}", EnumName(direction),
                   held >= 0 ? spawnPoints[held]->Name() : "", OcclusionManager::CurrentZone());
        idx = currentSpawnIdx;
        kept = true;
    }
    if (idx < 0) {
        Log::Warning("[SpawnManager] COULD NOT FIND A FREE SPAWN POSITION !!");
        return;
    }
    spawnPoints[idx]->Take(viewID);
    netView->Call(&SpawnManager::RespawnPlayerAt, To::All, viewID, idx, false);
    // When kept is set, this index was taken just above, and releasing it would free the avatar's
    // own place. Otherwise it equals held, because a connection is only found from a held point.
    if (!kept && currentSpawnIdx >= 0) ReleaseAt(currentSpawnIdx);
}

// Turns a group into a point type to search. Only Team and TeamLobby pass on the player's team.
// Groups without a case, All among them, search the Player points.
int SpawnManager::SearchGroup(SpawnGroup group, Team team, int viewID) const {
    using enum SpawnPoint::SpawnType;
    switch (group) {
        case SpawnGroup::Lobby: return FindFreeSpawn(Lobby, Team::Undefined, viewID);
        case SpawnGroup::TeamLobby: return FindTeamLobbySpawn(Lobby, team, viewID);
        case SpawnGroup::Team: return FindFreeSpawn(Player, team, viewID);
        case SpawnGroup::EndRound: return FindFreeSpawn(EndRound, Team::Undefined, viewID);
        case SpawnGroup::Intro: return FindFreeSpawn(Intro, Team::Undefined, viewID);
        case SpawnGroup::Outro: return FindFreeSpawn(Outro, Team::Undefined, viewID);
        case SpawnGroup::Spectator: return FindFreeSpawn(Spectator, Team::Undefined, viewID);
        case SpawnGroup::Deathmatch: {
            // Two passes, the strict one first: a point whose nearest avatar is 10 m away has a
            // squared distance of 100, which fails against 900 but passes against 25.
            const int idx = FindDeathmatchSpawn(defaultDeathmatchSpawnDistanceSquared, viewID);
            return idx >= 0 ? idx : FindDeathmatchSpawn(fallbackDeathmatchSpawnDistanceSquared, viewID);
        }
        default: return FindFreeSpawn(Player, Team::Undefined, viewID);
    }
}

int SpawnManager::FindFreeSpawn(SpawnPoint::SpawnType type, Team team, int viewID) const {
    potentialList.Clear();
    for (const Ref<SpawnPoint>& point : ActiveSpawnsPoints()) {
        if (!point || !point->GetObject().IsActive() || point->pointType != type || point->IsOccupied(viewID)) continue;
        if (point->IsMatching(team)) potentialList.Add(point);
    }
    return DrawFromCandidates();
}

int SpawnManager::FindTeamLobbySpawn(SpawnPoint::SpawnType type, Team team, int viewID) const {
    // A player without a team is sent to the side with fewer used points: red 3 and blue 2 gives
    // Blue. On a tie the team stays undefined for the search below.
    if (team == Team::Undefined) {
        int red = 0;
        int blue = 0;
        for (const Ref<SpawnPoint>& point : ActiveSpawnsPoints()) {
            if (!point || point->pointType != type || !point->used) continue;
            red += point->team == Team::Red;
            blue += point->team == Team::Blue;
        }
        if (red > blue) team = Team::Blue;
        if (blue > red) team = Team::Red;
    }
    potentialList.Clear();
    for (const Ref<SpawnPoint>& point : ActiveSpawnsPoints()) {
        if (point && point->pointType == type && !point->IsOccupied(viewID) && point->IsMatching(team))
            potentialList.Add(point);
    }
    return DrawFromCandidates();
}

int SpawnManager::FindDeathmatchSpawn(float distanceSquared, int viewID) const {
    const FastList<Ref<AvatarBase>>& avatars = Participants();
    potentialList.Clear();
    for (const Ref<SpawnPoint>& point : ActiveSpawnsPoints()) {
        // The point chosen last is left out in both passes, so two searches in a row never give
        // the same one.
        if (!point || point == lastUsedDeathmatchSpawn || !point->GetObject().IsActive()) continue;
        if (point->pointType != SpawnPoint::SpawnType::Player || point->IsOccupied(viewID)) continue;
        const Vec3 position = point->Position();
        bool clear = true;
        for (const Ref<AvatarBase>& avatar : avatars) {
            // One avatar that is too near rules the point out, and the requester's own avatar
            // counts if it is in the list. An avatar at exactly the limit does not.
            if (avatar && SqrDistance(position, avatar->Position()) < distanceSquared) clear = false;
        }
        if (clear) potentialList.Add(point);
    }
    const int idx = DrawFromCandidates();
    if (idx < 0) return -1;
    lastUsedDeathmatchSpawn = spawnPoints[idx];
    lastUsedDeathmatchSpawn->SetAutoRelease(true);
    return idx;
}

// The starting point fills the scratch list itself; only the draw is shared with the other
// searches.
int SpawnManager::FindConnectedSpawn(const SpawnPoint& from, SpawnDirection direction) const {
    from.FindPotentialConnections(potentialList, direction);
    return DrawFromCandidates();
}

int SpawnManager::DrawFromCandidates() const {
    if (potentialList.IsEmpty()) return -1;
    // Returns the point's index in spawnPoints, not its place among the candidates: with
    // candidates numbered 3, 8 and 9, drawing position 1 gives 8.
    return potentialList[Random::Range(0, potentialList.Count())]->originalIdx;
}

int SpawnManager::FindHeldSpawn(int viewID) const {
    // Searches all the scene's points even while event points are in use, so a point held from
    // before is still found and can be released.
    return spawnPoints.FindIndex(
        [viewID](const Ref<SpawnPoint>& point) { return point && point->usedViewId == viewID; });
}

void SpawnManager::ReleaseAt(int idx) {
    // An index outside the list gives null and releases nothing.
    if (const Ref<SpawnPoint> point = GetSpawnPoint(idx)) point->Release();
}

// On every client.

void SpawnManager::SpawnPlayerAt(int viewID, int spawnIdx, bool bCustomSpawnLocation) {
    PlaceAvatar(viewID, spawnIdx, bCustomSpawnLocation, false);
}

void SpawnManager::RespawnPlayerAt(int viewID, int spawnIdx, bool bCustomSpawnLocation) {
    PlaceAvatar(viewID, spawnIdx, bCustomSpawnLocation, true);
}

// Works only while a remote call is being handled, since it judges the sender of the current call.
// The master may place any avatar at any point.
bool SpawnManager::MayPlace(int viewID, int spawnIdx) const {
    const CallInfo call = Network::CurrentCall();
    if (call.wasMaster) return true;
    const Ref<SpawnPoint> point = GetSpawnPoint(spawnIdx);
    if (!point || point->pointType != SpawnPoint::SpawnType::Tagged) return false;
    // A client resolves tagged points itself, but only for an avatar of its own.
    const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(viewID);
    return avatar && avatar->netView && avatar->netView->IsControlledBy(call);
}

void SpawnManager::PlaceAvatar(int viewID, int spawnIdx, bool bCustomSpawnLocation, bool respawn) {
    const char* call = respawn ? "RespawnPlayerAt" : "SpawnPlayerAt";
    // Each receiver checks the index and the sender for itself before it touches an avatar or a
    // point.
    if (!GetSpawnPoint(spawnIdx) || !MayPlace(viewID, spawnIdx)) {
        Log::Warning("[SpawnManager] {} | refused spawn index {} for player viewID - {}", call, spawnIdx, viewID);
        return;
    }
    const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(viewID);
    if (!avatar) {
        Log::Warning("{}{} - not found!",
                     respawn ? "[SpawnManager] RespawnPlayerAt | player viewID - "
                             : "[SpawnManager] SpawnPlayerAt | player viewID - ",
                     viewID);
        // With no avatar here to use the point, it is given back rather than left occupied.
        ReleaseAt(spawnIdx);
        return;
    }
    if (respawn) {
        avatar->RespawnAt(spawnIdx, bCustomSpawnLocation);
    } else {
        avatar->SpawnAt(spawnIdx, bCustomSpawnLocation);
    }
}

void SpawnManager::OnMasterClientSwitched(NetPlayer& newMaster) {
    // Goes on only on the client that is, or is just becoming, the master, since the searches that
    // need these records run there.
    if (!Network::IsMasterClient() && !newMaster.IsLocal()) return;
    // All points are released before any is taken again, so no point stays with a view that has
    // left or moved on.
    for (const Ref<SpawnPoint>& point : spawnPoints) {
        if (point) point->Release();
    }
    for (const Ref<AvatarBase>& avatar : Participants()) {
        if (!avatar) continue;
        // An avatar whose spawn index is outside the list gets null here and takes no point.
        if (const Ref<SpawnPoint> point = GetSpawnPoint(avatar->SpawnIndex())) point->Take(avatar->ViewID());
    }
}

}  // namespace qh
