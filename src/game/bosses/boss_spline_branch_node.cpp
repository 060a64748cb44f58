#include "game/bosses/boss_spline_branch_node.h"

#include <algorithm>

#include "engine/base/unbuilt.h"
#include "game/ai/director/pressure_manager.h"
#include "game/avatar/avatar_base.h"
#include "game/bosses/boss.h"
#include "game/match/spawn_point.h"

namespace qh {

void BossSplineBranchNode::RegisterPlayerSpawn(Ref<SpawnPoint> playerSpawn) {
    if (!playerSpawn || std::ranges::find(m_ConnectedPlayerSpawns, playerSpawn) != m_ConnectedPlayerSpawns.end()) {
        return;
    }
    m_ConnectedPlayerSpawns.push_back(playerSpawn);
    if (const Ref<PressureTarget> target = PressureManager::GetTarget(Ref<Component>(playerSpawn))) {
        target->evt_OnApplyPressure.Subscribe(this, &BossSplineBranchNode::Target_OnApplyPressure);
    }
}

void BossSplineBranchNode::Target_OnApplyPressure(Ref<PressureTarget> /*target*/, int delta) {
    m_BranchPressure += delta;
    if (PressureManager::ShowPressureUI) Unbuilt();  // the developer overlay of the running sum
}

Ref<SpawnPoint> BossSplineBranchNode::GetLowestPressureSpawn(int& pressure) const {
    return PressureManager::LeastPressedLivingSpawn(m_ConnectedPlayerSpawns, pressure);
}

bool BossSplineBranchNode::HasValidPlayerSpawn() const {
    return std::ranges::any_of(m_ConnectedPlayerSpawns, [](const Ref<SpawnPoint>& spawn) {
        return spawn && spawn->avatar && !spawn->avatar->IsDead();
    });
}

bool BossSplineBranchNode::ApplyPressure(Ref<Boss> character, int pressure) {
    int least = 0;
    if (const Ref<SpawnPoint> spawn = GetLowestPressureSpawn(least)) {
        PressureManager::ApplyPressure(Ref<Component>(spawn), Ref<Component>(character), pressure);
    }
    return false;
}

}  // namespace qh
