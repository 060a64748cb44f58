#pragma once

#include "engine/base/unbuilt.h"
#include "game/ai/monsters/monster_base.h"

namespace qh {

/// A place where monsters come into the level, each with its own way of arriving.
class MonsterSpawn : public Component {
public:
    /// The point's own template: none, its only one, or a draw that differs from its last.
    Ref<Object> GetMonsterPrefab() {
        Unbuilt();
        return nullptr;
    }

    /// Starts the monster's arrival here and records it as the occupant.
    void SpawnHere(Ref<MonsterBase> /*monster*/, MonsterBase::SpawnedFrom /*from*/) { Unbuilt(); }
};

}  // namespace qh
