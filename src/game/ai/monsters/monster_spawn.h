#pragma once

#include <vector>

#include "engine/navigation/off_mesh_link.h"
#include "game/ai/monsters/monster_base.h"

namespace qh {

class ActionFlow;

/// A place where one monster at a time comes into the level, each with its own way of arriving. It may open one of
/// two routes out at random, so that monsters leave by different ways.
class MonsterSpawn : public Component {
public:
    /// One of the two routes out: the link's cost while its route is open, and while it is closed.
    struct PathLink {
        static void Describe(Type<PathLink>& type);

        Ref<OffMeshLink> offMeshLink;
        float openCost = 0.1f;
        float closedCost = 1.0f;
    };

    static void Describe(Type<MonsterSpawn>& type);

    bool HasOccupant() const { return occupant != nullptr; }
    Ref<MonsterBase> Occupant() const { return occupant; }
    void ClearOccupant() { occupant = nullptr; }

    /// The point's own template: none, its only one, or a draw that differs from its last.
    Ref<Object> GetMonsterPrefab();
    /// Starts the monster's arrival here and records it as the occupant.
    void SpawnHere(Ref<MonsterBase> monster, MonsterBase::SpawnedFrom from);

    Ref<ActionFlow> spawnActions;
    MonsterBase::SpawnAnim spawnAnim = MonsterBase::SpawnAnim::SpawnDefault;
    float spawnDelaySecs = 0.0f;
    bool dissolveIn = true;
    bool allowStumbling = false;
    bool allowLimitedDamage = false;
    Ref<Object> overrideTarget;
    std::vector<Ref<Object>> monsterPrefabs;
    bool enableRandomPaths = true;
    float pathChance = 0.5f;  ///< that route A is the open one
    PathLink pathA;
    PathLink pathB;

protected:
    void OnCreate() override;

private:
    int lastPrefabIdx = -1;
    Ref<MonsterBase> occupant;
};

}  // namespace qh
