/*
 * Puts a random choice of weapon stands at random places and takes them down again.
 * ShowWeaponPickups draws from two scratch lists and records each shown stand in activeSpawners,
 * which HideWeaponPickups walks and empties.
 */
#include "game/match/spawning/respawn_anchor.h"

namespace qh {

void RespawnAnchor::Describe(Type<RespawnAnchor>& type) {
    QH_FIELDS(type, spawnPoints, itemSpawners, numItemsToSpawn);
}

void RespawnAnchor::SetItemSpawnersToLocalMode() {
    for (const Ref<ItemSpawner>& spawner : itemSpawners) {
        if (spawner) spawner->SetLocalMode(true);
    }
    for (const Ref<ItemSpawnPoint>& point : spawnPoints) {
        if (point) point->SetLocalMode(true);
    }
}

void RespawnAnchor::ShowWeaponPickups() {
    // Takes down the stands of an earlier call, which would otherwise stay recorded beside the new
    // ones.
    HideWeaponPickups();
    randomSpawns.Clear();
    for (const Ref<ItemSpawnPoint>& point : spawnPoints) {
        if (point) randomSpawns.AddUnique(point);
    }
    random.Clear();
    for (const Ref<ItemSpawner>& spawner : itemSpawners) {
        if (spawner) random.AddUnique(spawner);
    }

    // Each pass removes at most one entry from either list, so neither runs empty: 3 wanted, 5
    // stands and 2 places give 2.
    const int count = std::min({numItemsToSpawn, random.Count(), randomSpawns.Count()});
    for (int i = 0; i < count; ++i) {
        const int placeIdx = Random::Range(0, randomSpawns.Count());
        const Ref<ItemSpawnPoint> place = randomSpawns[placeIdx];
        // A place with its own stand uses that one and leaves the drawing list untouched.
        Ref<ItemSpawner> spawner = place->itemSpawnerOverride;
        if (!spawner) {
            const int spawnerIdx = Random::Range(0, random.Count());
            spawner = random[spawnerIdx];
            random.RemoveAtFast(spawnerIdx);
        }
        spawner->Show(&place->GetObject());
        activeSpawners.Add(spawner);
        randomSpawns.RemoveAtFast(placeIdx);
    }
}

void RespawnAnchor::HideWeaponPickups() {
    for (const Ref<ItemSpawner>& spawner : activeSpawners) {
        if (spawner) spawner->Hide();
    }
    activeSpawners.Clear();
}

void RespawnAnchor::DespawnAllItems() {
    // The shown list is emptied by every respawn, so it says nothing of what was handed out.
    for (const Ref<ItemSpawner>& spawner : itemSpawners) {
        if (spawner) spawner->DespawnItem(false);
    }
    // A place's own stand need not be in itemSpawners, so it needs this second pass.
    for (const Ref<ItemSpawnPoint>& point : spawnPoints) {
        if (point && point->itemSpawnerOverride) point->itemSpawnerOverride->DespawnItem(false);
    }
}

}  // namespace qh
