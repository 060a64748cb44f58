#pragma once

#include "game/core/lists/fast_list.h"
#include "game/match/spawning/spawn_point.h"
#include "game/net/base_network_object.h"

namespace qh {

class TrackedRig;
enum class CameraType;

/// Decides where avatars appear. Each scene with players has one. A client asks the master, which gives out a free
/// point of the current group and tells every client where the avatar goes; tagged points a client resolves itself.
/// Points travel as their spawn index: the position in `spawnPoints`, which every client builds alike from the scene.
class SpawnManager : public BaseNetworkObjectWithRoomCallbacks {
public:
    using SpawnPointList = FastList<Ref<SpawnPoint>>;

    static void Describe(Type<SpawnManager>& type);

    static constexpr float defaultDeathmatchSpawnDistanceSquared = 900.0f;  ///< 30 m
    static constexpr float fallbackDeathmatchSpawnDistanceSquared = 25.0f;  ///< 5 m, when 30 m leaves nothing

    /// The manager of the current scene, or null.
    static Ref<SpawnManager> Instance() { return theSpawnManager; }
    /// Null without a manager, or for an index outside the list.
    static Ref<SpawnPoint> GetSpawnPoint(int idx);
    /// A manager must exist.
    static SpawnGroup ActiveGroup();
    /// All without a manager.
    static SpawnGroup GetSpawnGroup();
    /// Empty without a manager.
    static const SpawnPointList& AllPoints();
    static const SpawnPointList& SpectatorPoints();
    /// The tags that content offers; null without a manager.
    static const ReorderableList<std::string>* ValidTags();
    /// The event points while there are any, else the scene's.
    const SpawnPointList& ActiveSpawnsPoints() const { return eventPoints.IsEmpty() ? spawnPoints : eventPoints; }
    const SpawnPointList& SpawnPoints() const { return spawnPoints; }

    static void SetSpawnGroup(SpawnGroup group);
    /// From the master, on every client; elsewhere, here only. Not buffered.
    static void rpc_SetSpawnGroup(SpawnGroup group);
    /// The active points under `spawnPointParent` (itself included) stand in for the scene's; null clears them.
    static void SetEventSpawns(SpawnGroup startingGroup, Ref<Object> spawnPointParent);
    static void ResetEventSpawns(SpawnGroup group);

    /// True when the request went out, or the tagged point was found. `bCustomSpawnLocation` keeps the avatar's pose.
    static bool RequestSpawnPosition(int viewID, Team team, SpawnGroup spawnGroup, std::string_view tag,
                                     bool bCustomSpawnLocation);
    static bool RequestRespawnPosition(int viewID, Team team, SpawnGroup spawnGroup, std::string_view tag,
                                       bool bCustomSpawnLocation);
    /// Along a connection of the avatar's current point.
    static bool RequestConnectedRespawnPosition(int viewID, SpawnDirection connection, int currentSpawnIdx,
                                                bool zoneChange);

    /// The rig of the first camera of that type under the point, else the scene's, else null.
    static Ref<TrackedRig> GetCameraType(int spawnIdx, CameraType cameraType);

    SpawnGroup defaultSpawnGroup = SpawnGroup::Lobby;
    SpawnPoint::TagRef defaultSpawnTag;  ///< handed to the game manager at start
    SpawnGroup spawnGroup = SpawnGroup::Lobby;
    ReorderableList<std::string> validTags;

    /// Every point in the scene when the manager was created, and its non-empty entries: the spawn indices.
    SpawnPointList allPoints;
    SpawnPointList spawnPoints;
    SpawnPointList spectatorPoints;
    SpawnPointList taggedPoints;
    /// Set by a flow; while not empty they replace `spawnPoints` in every search.
    SpawnPointList eventPoints;

    /// The point that the last Deathmatch search chose; it outlives the scene.
    static inline Ref<SpawnPoint> lastUsedDeathmatchSpawn;

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnMasterClientSwitched(NetPlayer& newMaster) override;

    static bool VerifyNetworkConnection();
    static bool RequestTaggedPosition(int viewID, std::string_view tag, bool respawn, bool bCustomSpawnLocation);
    static bool SendRequest(int viewID, Team team, bool respawn, SpawnGroup spawnGroup, bool bCustomSpawnLocation);

    // On the master. Each gives a spawn index, or -1, and passes over points that are occupied by others than the
    // requester with `viewID`.
    int SearchGroup(SpawnGroup group, Team team, int viewID) const;
    int FindFreeSpawn(SpawnPoint::SpawnType type, Team team, int viewID) const;
    int FindTeamLobbySpawn(SpawnPoint::SpawnType type, Team team, int viewID) const;
    int FindDeathmatchSpawn(float distanceSquared, int viewID) const;
    int FindConnectedSpawn(const SpawnPoint& from, SpawnDirection direction) const;
    int DrawFromCandidates() const;
    /// The index of the point held by that view, or -1.
    int FindHeldSpawn(int viewID) const;
    void ReleaseAt(int idx);

    // Remote calls.
    void SendRequestSpawnPosition(int viewID, Team team, bool respawn, SpawnGroup targetGroup,
                                  bool bCustomSpawnLocation);
    void SendConnectedSpawnPosition(int viewID, int connectionDirection, int currentSpawnIdx, bool zoneChange);
    void SpawnPlayerAt(int viewID, int spawnIdx, bool bCustomSpawnLocation);
    void RespawnPlayerAt(int viewID, int spawnIdx, bool bCustomSpawnLocation);
    void net_SetSpawnGroup(int group);
    /// Whether the running call may place that avatar at that point.
    bool MayPlace(int viewID, int spawnIdx) const;
    void PlaceAvatar(int viewID, int spawnIdx, bool bCustomSpawnLocation, bool respawn);

    static inline Ref<SpawnManager> theSpawnManager;
    /// The searches' one scratch list, so that they allocate nothing.
    static inline SpawnPointList potentialList;
};

}  // namespace qh
