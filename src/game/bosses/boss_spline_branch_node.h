#pragma once

#include <vector>

#include "engine/base/unbuilt.h"
#include "game/ai/paths/spline_node.h"

namespace qh {

class Boss;
class SpawnPoint;

/// A branch that a boss may take, which weighs the pressure on the player spawn points it leads to.
class BossSplineBranchNode : public SplineBranchNode {
public:
    static void Describe(Type<BossSplineBranchNode>& type) { type.Base<SplineBranchNode>(); }

    /// Adds a player spawn point that the branch leads to.
    void RegisterPlayerSpawn(Ref<SpawnPoint> /*playerSpawn*/) { Unbuilt(); }
    /// The connected spawn with a living avatar and the strictly lowest pressure; null and the largest int without.
    Ref<SpawnPoint> GetLowestPressureSpawn(int& pressure) const {
        Unbuilt();
        pressure = 2147483647;
        return nullptr;
    }
    bool HasValidPlayerSpawn() const {
        Unbuilt();
        return false;
    }
    /// Always false.
    bool ApplyPressure(Ref<Boss> /*character*/, int /*pressure*/) {
        Unbuilt();
        return false;
    }
    int BranchPressure() const { return m_BranchPressure; }

private:
    int m_BranchPressure = 0;
    std::vector<Ref<SpawnPoint>> m_ConnectedPlayerSpawns;
};

}  // namespace qh
