#pragma once

#include "engine/base/unbuilt.h"
#include "game/ai/paths/spline_node.h"

namespace qh {

class SpawnPoint;

/// A branch that a boss may take, which weighs the pressure on the player spawn points it leads to.
class BossSplineBranchNode : public SplineBranchNode {
public:
    /// Adds a player spawn point that the branch leads to.
    void RegisterPlayerSpawn(Ref<SpawnPoint> /*playerSpawn*/) { Unbuilt(); }
};

}  // namespace qh
