/*
 * Picks whom a boss attacks and makes the choice known to the other clients. Candidates gather in
 * m_PotentialTargets, from the current behaviour and, for a boss on a spline, from the occupants
 * stored earlier by RefreshPotentialSplineTargets. FindBestTarget takes the lightest of them,
 * rpc_SetTarget sends it as a view id, and SetTarget applies it and raises the target callbacks.
 * The candidate list must be current before a target is cleared, because SetTarget despawns some
 * bosses when the target is gone and the list is empty.
 */
#include <algorithm>
#include <unordered_set>

#include "engine/base/text/log.h"
#include "engine/net/net_view.h"
#include "engine/net/network.h"
#include "game/ai/director/pressure_manager.h"
#include "game/ai/paths/spline_node.h"
#include "game/ai/paths/spline_occupant.h"
#include "game/ai/paths/spline_path.h"
#include "game/bosses/boss.h"
#include "game/bosses/boss_aim_poser.h"
#include "game/core/game_utils.h"

namespace qh {

namespace {

// Appends to the list without clearing it. The start index limits only which branches of the first
// path are followed: its occupants are all taken, and the paths reached from it are walked from
// node 0.
void CollectSplineTargets(Ref<SplinePath> path, std::vector<Ref<SplineOccupant>>& list, int startNodeIdx,
                          std::unordered_set<Ref<SplinePath>>& visited) {
    // A network may lead back into a path already on the way; each path gives its occupants once.
    if (!path || !visited.insert(path).second) return;
    const SplineOccupant::OccupantList* occupants = nullptr;
    if (SplineOccupant::GetOccupantsForSpline(path, occupants) > 0 && occupants) {
        list.insert(list.end(), occupants->begin(), occupants->end());
    }
    const SplineNode::NodeList* nodes = nullptr;
    if (SplineNode::GetNodesForSpline(path, nodes) > 0 && nodes) {
        // The registry's own list; the children examined below may not change it, but copy what is walked.
        const std::vector<Ref<SplineNode>> walked(*nodes);
        // A negative start means the whole path, so -1 begins at node 0; a start past the end
        // follows no branch.
        for (size_t i = std::max(startNodeIdx, 0); i < walked.size(); ++i) {
            if (const Ref<SplineBranchNode> branch = walked[i].As<SplineBranchNode>()) {
                CollectSplineTargets(branch->m_SplinePathChild, list, 0, visited);
            }
        }
    }
    if (const Ref<SplineJunctionLink> link = path->GetComponent<SplineJunctionLink>()) {
        CollectSplineTargets(link->GetOwnerPath(), list, 0, visited);
    }
}

}  // namespace

void Boss::UpdateTarget(bool refreshPotentialTargets) {
    // Refreshed before the clearing, since SetTarget looks at the list to decide on a despawn. The
    // list is then fresh, so the search below need not build it again.
    if (m_CurrentTarget && !IsTargetValid(m_CurrentTarget)) {
        RefreshPotentialTargets();
        rpc_SetTarget(nullptr);
        refreshPotentialTargets = false;
    }
    if (CanChangeTargets()) rpc_SetTarget(FindBestTarget(refreshPotentialTargets));
}

Ref<Damageable> Boss::FindBestTarget(bool refresh) {
    if (refresh) RefreshPotentialTargets();
    const Ref<Component> self(this);
    // Must be paired with the call after the loop; a return added between the two would leave the
    // boss suspended.
    PressureManager::SuspendAggressor(self, true);
    const int limit = PressureManager::GetPressurePerTarget();
    Ref<Damageable> best;
    float bestWeight = 0.0f;
    // The index moves on only past a live entry; after an erase the next one has slid into the
    // same place.
    for (size_t i = 0; i < m_PotentialTargets.size();) {
        const Ref<Damageable> candidate = m_PotentialTargets[i];
        if (!candidate) {
            m_PotentialTargets.erase(m_PotentialTargets.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
        // With a limit of 3 and a target already at 3, a boss of Pressure 1 passes it over, while
        // one of Pressure 0 may still take it.
        const bool underLimit = Pressure < 1 || PressureManager::GetPressureOnTarget(Ref<Component>(candidate)) < limit;
        if (!underLimit || !(refresh || IsTargetValid(candidate))) continue;
        const float weight = GetTargetWeight(candidate);
        // The lowest weight wins and a tie keeps the earlier candidate: of 9, 4 and 4 the second
        // is chosen.
        if (!best || weight < bestWeight) {
            best = candidate;
            bestWeight = weight;
        }
    }
    PressureManager::SuspendAggressor(self, false);
    return best;
}

void Boss::RefreshPotentialTargets() {
    m_PotentialTargets.clear();
    // A behaviour that returns false has the last word on the list; after true, the spline
    // occupants are added to what it put there.
    if (m_CurrentBehavior && !m_CurrentBehavior->RefreshPotentialTargets(m_PotentialTargets)) return;
    if (!UsingSplineAgent()) return;
    for (const Ref<SplineOccupant>& occupant : m_RelevantSplineOccupants) {
        if (!occupant) continue;
        const Ref<Damageable> owner = occupant->Owner();
        if (IsTargetValid(owner)) m_PotentialTargets.push_back(owner);
    }
}

void Boss::ReevaluateTarget() {
    if (!m_CurrentTarget || !CanChangeTargets()) return;
    RefreshPotentialTargets();
    if (std::ranges::find(m_PotentialTargets, m_CurrentTarget) != m_PotentialTargets.end()) return;
    // The old target is dropped first, then a new one is sought in the list built just above,
    // without another refresh.
    rpc_SetTarget(nullptr);
    UpdateTarget(false);
}

bool Boss::CanChangeTargets() const {
    return !m_CurrentBehavior || m_CurrentBehavior->CanChangeTargets();
}

bool Boss::IsTargetValid(Ref<Damageable> target) const {
    return target && target->CanBeTargeted() && (!m_CurrentBehavior || m_CurrentBehavior->IsTargetValid(target));
}

// Lower is better. On a spline this is the squared distance, so 3 metres weighs 9, which sorts as
// the distance would; otherwise it is the pressure already on the target.
float Boss::GetTargetWeight(Ref<Damageable> target) const {
    if (UsingSplineAgent()) return SqrDistance(Position(), target->Position());
    return static_cast<float>(PressureManager::GetPressureOnTarget(Ref<Component>(target)));
}

void Boss::rpc_SetTarget(Ref<Damageable> target) {
    if (target == Ref<Damageable>(this) || target == m_CurrentTarget) return;
    // -1 travels for no target, and net_SetTarget turns it back into null.
    const int id = target ? target->ViewID() : -1;
    if (netView && Network::InRoom()) {
        netView->Call(&Boss::net_SetTarget, To::All, id);
    } else {
        SetTarget(target);
    }
}

void Boss::net_SetTarget(int targetViewID) {
    if (targetViewID == -1) {
        SetTarget(nullptr);
        return;
    }
    const Ref<NetView> view = NetView::Find(targetViewID);
    if (!view) {
        Log::Error(
            "[Character] Target view ID {} not found!  This can severely affect performance and should be fixed!",
            targetViewID);
        SetTarget(nullptr);
        return;
    }
    SetTarget(view->GetComponent<Damageable>());
}

void Boss::SetTarget(Ref<Damageable> target) {
    if (target == Ref<Damageable>(this) || target == m_CurrentTarget) return;
    const Ref<Damageable> previous = m_CurrentTarget;
    m_CurrentTarget = target;
    if (!previous && target) OnTargetAcquired(target);
    if (previous && !target) OnTargetLost(previous);
    if (previous != target) OnTargetChanged(previous, target);
    // A callback above may have set another target; that inner call has finished the work for it,
    // so this one must not overwrite the location and the aim.
    if (m_CurrentTarget != target) return;
    if (target) LastKnownTargetLocation = target->Position();
    if (AimPoser) AimPoser->AimTarget = target ? Ref<Object>(&target->GetObject()) : nullptr;
    // A character that has stopped taking part clears its target without despawning again.
    if (m_IsActive && GameUtils::IsNetAuthoritative() && DespawnWhenNoTargets && !target &&
        m_PotentialTargets.empty()) {
        Log::Info("[Character] Despawning character '{}' due to lost target!", Name());
        rpc_Despawn(0.0f);
    }
}

bool Boss::SetOverrideTarget(Ref<AvatarBot> bot) {
    return m_CurrentBehavior && m_CurrentBehavior->SetOverrideTarget(bot);
}

void Boss::RefreshPotentialSplineTargets(int startNodeIdx) {
    m_RelevantSplineOccupants.clear();
    GetSplineTargets(GetSplinePath(), m_RelevantSplineOccupants, startNodeIdx);
}

void Boss::GetSplineTargets(Ref<SplinePath> path, std::vector<Ref<SplineOccupant>>& list, int startNodeIdx) {
    std::unordered_set<Ref<SplinePath>> visited;
    CollectSplineTargets(path, list, startNodeIdx, visited);
}

}  // namespace qh
