/*
 * Shows one named part of the level at a time by switching objects active and inactive. The
 * manager gathers the zones when it is created and gives each its starting state; after that, a
 * spawn of the local player or a call by name leads to Switch. A zone's own object and its
 * additional objects are switched separately, and Switch depends on the order in which that
 * happens.
 */
#include "engine/base/text/log.h"
#include "engine/base/text/text.h"
#include "engine/scene/loading/scenes.h"
#include "game/avatar/avatar_base.h"
#include "game/match/spawning/spawn_point.h"
#include "game/presentation/visibility/occlusion_manager.h"
#include "game/presentation/visibility/occlusion_zone.h"

namespace qh {

void OcclusionZone::Describe(Type<OcclusionZone>& type) {
    QH_FIELDS(type, zoneId, startHidden, zoneColor, additionalObjects);
}

// Only reports a missing name. Two zones may share one, and Switch then shows both.
void OcclusionZone::OnCreate() {
    if (zoneId.empty() || zoneId == "undefined") {
        Log::Error("[OcclusionZone] zone on '{}' requires a unique name", GetObject().Name());
    }
}

void OcclusionZone::ShowAdditional(bool visible) {
    for (const Ref<Object>& object : additionalObjects) {
        if (object) object->SetActive(visible);
    }
}

// Removes the whole object, not just this component.
void OcclusionNode::OnCreate() {
    Destroy(Ref<Object>(&GetObject()));
}

std::string OcclusionManager::CurrentZone() {
    if (!thisOcclusionManager) return "N/A";
    if (!thisOcclusionManager->activeZone) return "None Active";
    return thisOcclusionManager->activeZone->zoneId;
}

void OcclusionManager::SwitchToZone(std::string_view zoneId) {
    if (thisOcclusionManager) thisOcclusionManager->Switch(zoneId);
}

void OcclusionManager::OnCreate() {
    thisOcclusionManager = this;
    zones = Scenes::FindAll<OcclusionZone>();
    // startHidden governs the zone's own object only; its additional objects keep the state the
    // scene gave them. No zone counts as active yet.
    for (const Ref<OcclusionZone>& zone : zones) zone->GetObject().SetActive(!zone->startHidden);
}

void OcclusionManager::OnEnable() {
    AvatarBase::OnLocalPlayerSpawned.Subscribe(this, &OcclusionManager::OnLocalPlayerSpawned);
    AvatarBase::OnLocalPlayerRespawned.Subscribe(this, &OcclusionManager::OnLocalPlayerSpawned);
}

void OcclusionManager::OnDisable() {
    AvatarBase::OnLocalPlayerSpawned.Unsubscribe(this, &OcclusionManager::OnLocalPlayerSpawned);
    AvatarBase::OnLocalPlayerRespawned.Unsubscribe(this, &OcclusionManager::OnLocalPlayerSpawned);
}

// Serves both first spawns and respawns, so each return of the local player applies its spawn
// point's zone again.
void OcclusionManager::OnLocalPlayerSpawned(Ref<AvatarBase> avatar, Vec3 /*position*/, Vec3 /*forward*/) {
    if (!avatar || !avatar->IsLocalPlayer()) return;
    const Ref<SpawnPoint> spawnPoint = avatar->GetSpawnPoint();
    if (!spawnPoint) {
        Log::Warning("[OcclusionManager] the local player spawned without a spawn point; the zones stay as they are");
        return;
    }
    Switch(spawnPoint->zoneId);
}

void OcclusionManager::Switch(std::string_view zoneId) {
    showZones.clear();
    if (!zoneId.empty()) {
        for (const Ref<OcclusionZone>& zone : zones) {
            if (!zone) continue;
            if (EqualsIgnoreCase(zone->zoneId, zoneId)) {
                // When several zones share the name, the last one found is the one reported.
                activeZone = zone;
                zone->GetObject().SetActive(true);
                showZones.push_back(zone);
            } else if (zone->GetObject().IsActiveSelf()) {
                zone->ShowAdditional(false);
                zone->GetObject().SetActive(false);
            }
        }
    }
    // Comes after the hiding, so that an object listed by a hidden zone and a shown one ends up
    // active. If A and B both list a door, switching to A first hides it with B and then shows it
    // here.
    for (const Ref<OcclusionZone>& zone : showZones) zone->ShowAdditional(true);
}

}  // namespace qh
