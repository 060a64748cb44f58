#pragma once

#include <vector>

#include "game/ai/paths/spline_node.h"

namespace qh {

class Boss;
class PressureTarget;
class SpawnPoint;
class TextMesh;

/// A branch that a boss may take, which follows the pressure on the player spawn points it leads to.
class BossSplineBranchNode : public SplineBranchNode {
public:
    static void Describe(Type<BossSplineBranchNode>& type) { type.Base<SplineBranchNode>(); }

    /// Adds a player spawn point that the branch leads to, once.
    void RegisterPlayerSpawn(Ref<SpawnPoint> playerSpawn);
    /// The connected spawn with a living avatar and the strictly lowest pressure; null and the largest int without.
    Ref<SpawnPoint> GetLowestPressureSpawn(int& pressure) const;
    bool HasValidPlayerSpawn() const;
    /// Presses the least pressed connected spawn on the boss's behalf; always false.
    bool ApplyPressure(Ref<Boss> character, int pressure);
    /// The running sum of the changes that the connected spawn points reported.
    int BranchPressure() const { return m_BranchPressure; }

private:
    void Target_OnApplyPressure(Ref<PressureTarget> target, int delta);
    /// The developer overlay of the running sum, facing away from the local player.
    void UpdatePressureDebug();

    int m_BranchPressure = 0;
    std::vector<Ref<SpawnPoint>> m_ConnectedPlayerSpawns;
    Ref<TextMesh> m_PressureLabel;
};

}  // namespace qh
