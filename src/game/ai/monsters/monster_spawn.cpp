#include "game/ai/monsters/monster_spawn.h"

#include "engine/base/random.h"
#include "game/flow/action_flow.h"

namespace qh {

void MonsterSpawn::PathLink::Describe(Type<PathLink>& type) {
    type.Field("offMeshLink", &PathLink::offMeshLink)
        .Field("openCost", &PathLink::openCost)
        .Field("closedCost", &PathLink::closedCost);
}

void MonsterSpawn::Describe(Type<MonsterSpawn>& type) {
    type.Field("spawnActions", &MonsterSpawn::spawnActions)
        .Field("spawnAnim", &MonsterSpawn::spawnAnim)
        .Field("spawnDelaySecs", &MonsterSpawn::spawnDelaySecs)
        .Field("dissolveIn", &MonsterSpawn::dissolveIn)
        .Field("allowStumbling", &MonsterSpawn::allowStumbling)
        .Field("allowLimitedDamage", &MonsterSpawn::allowLimitedDamage)
        .Field("overrideTarget", &MonsterSpawn::overrideTarget)
        .Field("monsterPrefabs", &MonsterSpawn::monsterPrefabs)
        .Field("enableRandomPaths", &MonsterSpawn::enableRandomPaths)
        .Field("pathChance", &MonsterSpawn::pathChance)
        .Field("pathA", &MonsterSpawn::pathA)
        .Field("pathB", &MonsterSpawn::pathB);
}

void MonsterSpawn::OnCreate() {
    GetObject().SetTag("MonsterSpawn");
}

Ref<Object> MonsterSpawn::GetMonsterPrefab() {
    const int count = int(monsterPrefabs.size());
    if (count == 0) return nullptr;
    if (count == 1) return monsterPrefabs.front();
    int index = lastPrefabIdx;
    while (index == lastPrefabIdx) index = Random::Range(0, count);
    lastPrefabIdx = index;
    return monsterPrefabs[size_t(index)];
}

void MonsterSpawn::SpawnHere(Ref<MonsterBase> monster, MonsterBase::SpawnedFrom from) {
    if (!monster) return;
    if (spawnActions) spawnActions->RestartActions();
    if (enableRandomPaths && (pathA.offMeshLink || pathB.offMeshLink)) {
        const bool aOpen = Random::Value() <= pathChance;
        if (pathA.offMeshLink) pathA.offMeshLink->costOverride = aOpen ? pathA.openCost : pathA.closedCost;
        if (pathB.offMeshLink) pathB.offMeshLink->costOverride = aOpen ? pathB.closedCost : pathB.openCost;
    }
    monster->InitSpawn(from, spawnAnim, spawnDelaySecs, dissolveIn, allowStumbling, allowLimitedDamage);
    if (overrideTarget) monster->SetTargetOverride(overrideTarget);
    occupant = monster;
}

}  // namespace qh
