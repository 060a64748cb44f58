/*
 * Prepares one spawn point for a monster: SpawnHere restarts the point's actions, draws which
 * route out is cheap, starts the monster's arrival and remembers it until ClearOccupant or a later
 * SpawnHere.
 */
#include "game/ai/monsters/monster_spawn.h"

#include "engine/base/math/random.h"
#include "game/flow/action_flow.h"

namespace qh {

void MonsterSpawn::PathLink::Describe(Type<PathLink>& type) {
    QH_FIELDS(type, offMeshLink, openCost, closedCost);
}

void MonsterSpawn::Describe(Type<MonsterSpawn>& type) {
    QH_FIELDS(type, spawnActions, spawnAnim, spawnDelaySecs, dissolveIn, allowStumbling, allowLimitedDamage,
              overrideTarget, monsterPrefabs, enableRandomPaths, pathChance, pathA, pathB);
}

void MonsterSpawn::OnCreate() {
    GetObject().SetTag("MonsterSpawn");
}

Ref<Object> MonsterSpawn::GetMonsterPrefab() {
    const int count = int(monsterPrefabs.size());
    if (count == 0) return nullptr;
    if (count == 1) return monsterPrefabs.front();
    // Starting from the last index makes the loop draw at least once. It can end because there are
    // two or more prefabs here; exactly two simply alternate.
    int index = lastPrefabIdx;
    while (index == lastPrefabIdx) index = Random::Range(0, count);
    lastPrefabIdx = index;
    return monsterPrefabs[size_t(index)];
}

void MonsterSpawn::SpawnHere(Ref<MonsterBase> monster, MonsterBase::SpawnedFrom from) {
    if (!monster) return;
    if (spawnActions) spawnActions->RestartActions();
    if (enableRandomPaths && (pathA.offMeshLink || pathB.offMeshLink)) {
        // One draw sets both links, so one is open while the other is closed: by default 0.1
        // against 1.
        const bool aOpen = Random::Value() <= pathChance;
        if (pathA.offMeshLink) pathA.offMeshLink->costOverride = aOpen ? pathA.openCost : pathA.closedCost;
        if (pathB.offMeshLink) pathB.offMeshLink->costOverride = aOpen ? pathB.closedCost : pathB.openCost;
    }
    monster->InitSpawn(from, spawnAnim, spawnDelaySecs, dissolveIn, allowStumbling, allowLimitedDamage);
    if (overrideTarget) monster->SetTargetOverride(overrideTarget);
    occupant = monster;
}

}  // namespace qh
