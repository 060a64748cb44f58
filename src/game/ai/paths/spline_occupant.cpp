/*
 * Keeps a static map from each path to the occupants on it, and moves trackers to the point of a
 * path nearest their target. An occupant enters the lists of its Paths when enabled and leaves
 * every list when disabled. For a player, each respawn replaces those entries with the paths
 * connected to the spawn point. A tracker updates either each frame or on the local player's
 * spawns.
 */
#include "game/ai/paths/spline_occupant.h"

#include <algorithm>

#include "game/ai/paths/spline_path.h"
#include "game/avatar/avatar_player.h"
#include "game/match/spawning/spawn_point.h"

namespace qh {

void SplineOccupant::Describe(Type<SplineOccupant>& type) {
    QH_FIELDS(type, Paths);
}

void SplineOccupant::OnCreate() {
    owner = GetComponent<Damageable>();
    // Null for an owner that is not a player; such an occupant skips the respawn event and keeps
    // to Paths.
    owningPlayer = owner.As<AvatarPlayer>();
    if (owningPlayer) AvatarBase::OnPlayerRespawned.Subscribe(this, &SplineOccupant::OnPlayerRespawned);
}

void SplineOccupant::OnDestroy() {
    AvatarBase::OnPlayerRespawned.Unsubscribe(this);
}

void SplineOccupant::OnEnable() {
    for (const Ref<SplinePath>& path : Paths) AddOccupant(path, *this);
}

void SplineOccupant::OnDisable() {
    RemoveOccupant(*this);
}

void SplineOccupant::OnPlayerRespawned(Ref<AvatarBase> player, bool /*isDead*/) {
    // The event is shared by all avatars, so others' respawns are filtered out here.
    if (!player || player != owningPlayer) return;
    // Comes before the spawn point check, so a player without one occupies no path afterwards.
    // Paths itself is not changed and applies again at the next enabling.
    RemoveOccupant(*this);
    const Ref<SpawnPoint> spawn = player->GetSpawnPoint();
    if (!spawn) return;
    for (const Ref<SplinePath>& path : spawn->connectedPaths) AddOccupant(path, *this);
}

void SplineOccupant::AddOccupant(Ref<SplinePath> spline, SplineOccupant& occupant) {
    if (!spline) return;
    // Duplicates are not checked: a path listed twice in Paths holds the occupant twice and counts
    // it twice. RemoveOccupant takes out both.
    sm_SplineOccupantMap[spline].push_back(&occupant);
}

void SplineOccupant::RemoveOccupant(SplineOccupant& occupant) {
    const Ref<SplineOccupant> gone = &occupant;
    // Occupants keep no record of the lists they are in after a respawn, so every list is
    // searched. The iterator comes from erase when an entry goes, as the old one is then invalid.
    for (auto entry = sm_SplineOccupantMap.begin(); entry != sm_SplineOccupantMap.end();) {
        std::erase(entry->second, gone);
        // A list that empties goes too, so that no key outlives its path's scene.
        entry = entry->second.empty() ? sm_SplineOccupantMap.erase(entry) : std::next(entry);
    }
}

void SplineOccupant::ForgetPath(Ref<SplinePath> spline) {
    sm_SplineOccupantMap.erase(spline);
}

int SplineOccupant::GetOccupantsForSpline(Ref<SplinePath> spline, const OccupantList*& outOccupants) {
    const auto found = sm_SplineOccupantMap.find(spline);
    outOccupants = found == sm_SplineOccupantMap.end() ? nullptr : &found->second;
    return outOccupants ? static_cast<int>(outOccupants->size()) : 0;
}

// The tracker.

void SplineTracker::Describe(Type<SplineTracker>& type) {
    QH_FIELDS(type, SplineTrack, Target, updateOnlyOnRespawn);
}

void SplineTracker::OnCreate() {
    // The flag is read here only once for the subscriptions, so it has to be set before creation.
    if (!updateOnlyOnRespawn) return;
    AvatarBase::OnLocalPlayerSpawned.Subscribe(this, &SplineTracker::OnLocalPlayerSpawned);
    AvatarBase::OnLocalPlayerRespawned.Subscribe(this, &SplineTracker::OnLocalPlayerSpawned);
}

void SplineTracker::OnDestroy() {
    AvatarBase::OnLocalPlayerSpawned.Unsubscribe(this);
    AvatarBase::OnLocalPlayerRespawned.Unsubscribe(this);
}

void SplineTracker::OnFrame() {
    if (!updateOnlyOnRespawn) UpdateTracker();
}

void SplineTracker::OnLocalPlayerSpawned(Ref<AvatarBase> avatar, Vec3 /*position*/, Vec3 /*forward*/) {
    if (avatar && avatar->IsLocalPlayer()) UpdateTracker();
}

void SplineTracker::UpdateTracker() {
    if (!Target || !SplineTrack) return;
    const Vec3 target = Target->Position();
    // Spares the search while the target stands still. A changed curve is therefore not picked up
    // until the target moves.
    if (Approximately(target, m_PrevPosition)) return;
    float distToPath = 0.0f, distAlongPath = 0.0f;
    GetObject().SetPosition(SplineTrack->LinearData().SampleClosestPointOnPath(target, distToPath, distAlongPath));
    m_PrevPosition = target;
}

}  // namespace qh
