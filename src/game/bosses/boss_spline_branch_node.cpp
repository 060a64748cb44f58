/*
 * Keeps the player spawn points that a branch leads to and sums the pressure changes reported for
 * them. Registering a spawn subscribes the node to its pressure target, and each reported change
 * then reaches m_BranchPressure through the event. Finding the least pressed spawn and pressing it
 * are left to PressureManager.
 */
#include "game/bosses/boss_spline_branch_node.h"

#include <algorithm>
#include <string>

#include "engine/render/text/text_mesh.h"
#include "game/ai/director/pressure_manager.h"
#include "game/avatar/avatar_base.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/boss.h"
#include "game/match/spawning/spawn_point.h"

namespace qh {

void BossSplineBranchNode::RegisterPlayerSpawn(Ref<SpawnPoint> playerSpawn) {
    if (!playerSpawn || std::ranges::find(m_ConnectedPlayerSpawns, playerSpawn) != m_ConnectedPlayerSpawns.end()) {
        return;
    }
    m_ConnectedPlayerSpawns.push_back(playerSpawn);
    // A spawn without a pressure target stays in the list and can still be chosen, but adds
    // nothing to the sum.
    if (const Ref<PressureTarget> target = PressureManager::GetTarget(Ref<Component>(playerSpawn))) {
        target->evt_OnApplyPressure.Subscribe(this, &BossSplineBranchNode::Target_OnApplyPressure);
    }
}

void BossSplineBranchNode::Target_OnApplyPressure(Ref<PressureTarget> /*target*/, int delta) {
    m_BranchPressure += delta;
    if (PressureManager::ShowPressureUI) UpdatePressureDebug();
}

void BossSplineBranchNode::UpdatePressureDebug() {
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    if (!local) return;
    // The label is made on first use and reused afterwards, so only its position, rotation and
    // text change.
    if (!m_PressureLabel) {
        Object& child = Object::Create("Branch Pressure UI", GetObject());
        m_PressureLabel = &child.AddComponent<TextMesh>([&](TextMesh& text) {
            text.width = 0.5f;  // and some 0.3 m high with one line
            text.fontSize = 3.0f;
            text.alignment = TextAlignment::Center;
        });
        m_PressureLabel->SetColor(DrawColor);
    }
    Object& label = m_PressureLabel->GetObject();
    Vec3 nodePosition;
    if (!GetNodePosition(Position, nodePosition)) nodePosition = GetObject().Position();
    label.SetPosition(nodePosition + kUp * 0.1f);
    const Vec3 away = label.Position() - local->Position();
    // With the player exactly at the label there is no direction to face, so the old rotation
    // stays.
    if (SqrLength(away) > 0.0f) label.SetRotation(LookRotation(away));
    m_PressureLabel->SetText(std::to_string(m_BranchPressure));
}

Ref<SpawnPoint> BossSplineBranchNode::GetLowestPressureSpawn(int& pressure) const {
    return PressureManager::LeastPressedLivingSpawn(m_ConnectedPlayerSpawns, pressure);
}

bool BossSplineBranchNode::HasValidPlayerSpawn() const {
    return std::ranges::any_of(m_ConnectedPlayerSpawns, [](const Ref<SpawnPoint>& spawn) {
        return spawn && spawn->avatar && !spawn->avatar->IsDead();
    });
}

// The sum is not changed here directly; it follows when the spawn's target reports the change.
// Without a living spawn nothing is pressed.
bool BossSplineBranchNode::ApplyPressure(Ref<Boss> character, int pressure) {
    int least = 0;
    if (const Ref<SpawnPoint> spawn = GetLowestPressureSpawn(least)) {
        PressureManager::ApplyPressure(Ref<Component>(spawn), Ref<Component>(character), pressure);
    }
    return false;
}

}  // namespace qh
