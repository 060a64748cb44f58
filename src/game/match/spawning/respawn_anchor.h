#pragma once

#include "game/core/lists/fast_list.h"
#include "game/match/spawning/item_spawner.h"

namespace qh {

/// A place that offers a dead local player a few weapons near it; taking one respawns the player at once. The stands
/// run in local mode: nothing here travels.
class RespawnAnchor : public Component {
public:
    static void Describe(Type<RespawnAnchor>& type);

    void SetItemSpawnersToLocalMode();
    /// Shows up to `numItemsToSpawn` stands at random places, each stand and each place at most once.
    void ShowWeaponPickups();
    void HideWeaponPickups();
    /// Takes back what any of the anchor's stands handed out.
    void DespawnAllItems();

    const FastList<Ref<ItemSpawner>>& ActiveSpawners() const { return activeSpawners; }

    ItemSpawnPointList spawnPoints;
    ItemSpawnerList itemSpawners;
    int numItemsToSpawn = 3;

private:
    FastList<Ref<ItemSpawner>> activeSpawners;
    // Candidates while choosing.
    FastList<Ref<ItemSpawner>> random;
    FastList<Ref<ItemSpawnPoint>> randomSpawns;
};

using RespawnAnchorList = ReorderableList<Ref<RespawnAnchor>>;

}  // namespace qh
