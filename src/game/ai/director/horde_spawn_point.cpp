/*
 * Decides where in a wave level a boss may enter, and keeps the load spread over the places.
 * FindSpawnPoint puts every registered place through AllowSpawn and draws among those of the
 * lowest weight, which combines the pressure on the relevant player spawn points with the place's
 * occupants. Pressure itself is held by PressureManager; a place only reads and changes it for its
 * own spawn points. An occupant stays counted until its disabled event arrives, which frees the
 * slot and starts the cooldown.
 */
#include "game/ai/director/horde_spawn_point.h"

#include <algorithm>
#include <climits>

#include "engine/base/math/random.h"
#include "game/ai/director/pressure_manager.h"
#include "game/ai/paths/spline_path.h"
#include "game/avatar/avatar_base.h"
#include "game/bosses/boss.h"
#include "game/core/entity_manager.h"
#include "game/match/spawning/spawn_point.h"

namespace qh {

void HordeSpawnPoint::Describe(Type<HordeSpawnPoint>& type) {
    QH_FIELDS(type, EditorColor, MaxOccupants, ReuseCooldown, RelevantPlayerSpawns, Tags, IsReserved);
}

void HordeSpawnPoint::OnCreate() {
    path = GetComponent<SplinePath>();
    EntityManager<HordeSpawnPoint>::Add(*this);
    // The id is the place's index in the manager's list, so it can be read only after Add.
    id = EntityManager<HordeSpawnPoint>::GetIndexOf(this);
    // A list of nothing but nulls becomes empty here, and AllowSpawn then applies no player or
    // pressure limit.
    std::erase(RelevantPlayerSpawns, nullptr);
}

void HordeSpawnPoint::OnDestroy() {
    EntityManager<HordeSpawnPoint>::Remove(*this);
}

Ref<SpawnPoint> HordeSpawnPoint::LeastPressed(int& pressure) const {
    return PressureManager::LeastPressedLivingSpawn(RelevantPlayerSpawns, pressure);
}

// The checks run in a fixed order and the first to fail names the result, so a place that is both
// reserved and cooling down reports Failed_Reserved.
HordeSpawnPoint::ESpawnPointResult HordeSpawnPoint::AllowSpawn(int pressure, float overlapRange,
                                                               const std::vector<std::string>& tags) {
    using enum ESpawnPointResult;
    if (IsReserved) return Failed_Reserved;
    if (GetNumOccupants() >= MaxOccupants) return Failed_Occupants;
    if (Time::Now() < m_CooldownStartTime) return Failed_Cooldown;
    // One shared tag is enough, and a request without tags fits every place.
    if (!tags.empty() && std::ranges::none_of(tags, [&](const std::string& tag) {
            return std::ranges::find(Tags, tag) != Tags.end();
        })) {
        return Failed_Tags;
    }
    if (!RelevantPlayerSpawns.empty()) {
        int least = 0;
        if (!LeastPressed(least)) return Failed_Player;
        // Added as long long, since the sum of two ints could overflow. With 100 per target and 70
        // on the least-pressed spawn point, a request of 30 passes and one of 31 fails.
        if (static_cast<long long>(PressureManager::GetPressurePerTarget()) <
            static_cast<long long>(pressure) + least) {
            return Failed_Pressure;
        }
    }
    EntityManager<Boss>::List bosses;
    EntityManager<Boss>::GetInRange(GetPosition(), overlapRange, bosses, nullptr, nullptr, true);
    if (!bosses.IsEmpty()) return Failed_Collision;
    return Success;
}

Ref<HordeSpawnPoint> HordeSpawnPoint::FindSpawnPoint(int pressure, float overlapRange,
                                                     const std::vector<std::string>& tags) {
    // One static list serves all places and is overwritten by each call.
    sm_SpawnPoints.Clear();
    for (const Ref<HordeSpawnPoint>& place : EntityManager<HordeSpawnPoint>::GetEntries()) {
        if (place && place->AllowSpawn(pressure, overlapRange, tags) == ESpawnPointResult::Success) {
            sm_SpawnPoints.Add(place);
        }
    }
    if (sm_SpawnPoints.IsEmpty()) return nullptr;
    sm_SpawnPoints.Sort(
        [](const Ref<HordeSpawnPoint>& a, const Ref<HordeSpawnPoint>& b) { return a->GetWeight() - b->GetWeight(); });
    const int lowest = sm_SpawnPoints[0]->GetWeight();
    // Counts the places tied for the lowest weight. Weights 3, 3 and 5 leave keep at 2, so one
    // place is cut and the draw is between the first two.
    int keep = 1;
    while (keep < sm_SpawnPoints.Count() && sm_SpawnPoints[keep]->GetWeight() <= lowest) ++keep;
    sm_SpawnPoints.TrimSize(sm_SpawnPoints.Count() - keep);
    return sm_SpawnPoints[Random::Range(0, sm_SpawnPoints.Count())];
}

Vec3 HordeSpawnPoint::GetPosition() const {
    return path ? path->Evaluate(0.0f) : Position();
}

Quat HordeSpawnPoint::GetRotation() const {
    if (!path) return Rotation();
    const Vec3 start = path->Evaluate(0.0f);
    Vec3 ahead = path->Evaluate(0.01f);
    // Levelling the second sample removes any slope, so the place faces along the path without
    // tilting up or down.
    ahead.y = start.y;
    return LookRotation(Normalized(ahead - start));
}

int HordeSpawnPoint::GetNumOccupants() const {
    return static_cast<int>(m_Occupants.size()) + (IsReserved ? 1 : 0);
}

int HordeSpawnPoint::GetWeight() {
    CalculatePressure();
    // Each occupant weighs as much as one target's full pressure. At 100 per target, a place with
    // one occupant and a pressure of 40 weighs 140 and ranks behind an empty one at 120.
    return m_TotalPressure + GetNumOccupants() * PressureManager::GetPressurePerTarget();
}

int HordeSpawnPoint::GetTotalPressure() {
    CalculatePressure();
    return m_TotalPressure;
}

int HordeSpawnPoint::GetMaxPressure() {
    CalculatePressure();
    return m_MaxPressure;
}

void HordeSpawnPoint::CalculatePressure() {
    // The sums are kept for the rest of the frame, so pressure applied after the first reading
    // shows up only in the next frame.
    if (m_PressureCalcFrame == Time::FrameCount()) return;
    m_PressureCalcFrame = Time::FrameCount();
    m_TotalPressure = 0;
    int living = 0;
    for (const Ref<SpawnPoint>& spawn : RelevantPlayerSpawns) {
        if (!spawn || !spawn->avatar) continue;
        m_TotalPressure += PressureManager::GetPressureOnTarget(Ref<Component>(spawn));
        // A dead player's spawn point still adds its pressure to the total but does not raise the
        // maximum: with one of two players dead, the maximum is one target's worth.
        living += spawn->avatar->IsDead() ? 0 : 1;
    }
    m_MaxPressure = PressureManager::GetPressurePerTarget() * living;
}

void HordeSpawnPoint::ApplyPressure(int pressure) {
    for (const Ref<SpawnPoint>& spawn : RelevantPlayerSpawns) {
        if (const Ref<PressureTarget> target = PressureManager::GetTarget(Ref<Component>(spawn))) {
            target->UpdatePressure(pressure);
        }
    }
    // Only this overload starts the cooldown; the one that takes a boss leaves it alone.
    StartCooldown();
}

void HordeSpawnPoint::RelievePressure(int pressure) {
    for (const Ref<SpawnPoint>& spawn : RelevantPlayerSpawns) {
        if (const Ref<PressureTarget> target = PressureManager::GetTarget(Ref<Component>(spawn))) {
            target->UpdatePressure(-pressure);
        }
    }
}

void HordeSpawnPoint::ApplyPressure(Ref<Boss> character) {
    if (!character) return;
    for (const Ref<SpawnPoint>& spawn : RelevantPlayerSpawns) {
        if (spawn)
            PressureManager::ApplyPressure(Ref<Component>(spawn), Ref<Component>(character), character->Pressure);
    }
}

void HordeSpawnPoint::RelievePressure(Ref<Boss> character) {
    if (!character) return;
    for (const Ref<SpawnPoint>& spawn : RelevantPlayerSpawns) {
        // No amount is passed: the spawn point and character identify what to take back.
        if (spawn) PressureManager::RelievePressure(Ref<Component>(spawn), Ref<Component>(character));
    }
}

bool HordeSpawnPoint::ApplyLowestPressure(Ref<Boss> character) {
    if (!character) return false;
    // The character is registered as an aggressor even when no living player is found for it.
    PressureManager::RegisterAggressor(Ref<Component>(character));
    int least = 0;
    if (const Ref<SpawnPoint> spawn = LeastPressed(least)) character->rpc_SetTarget(spawn->avatar);
    return false;
}

void HordeSpawnPoint::StartCooldown() {
    m_CooldownStartTime = Time::Now() + ReuseCooldown;
}

void HordeSpawnPoint::RegisterPlayerSpawn(Ref<SpawnPoint> spawn) {
    // A duplicate would have its pressure counted twice in the total and applied twice.
    if (spawn && std::ranges::find(RelevantPlayerSpawns, spawn) == RelevantPlayerSpawns.end()) {
        RelevantPlayerSpawns.push_back(spawn);
    }
}

void HordeSpawnPoint::RegisterOccupant(Ref<Boss> occupant) {
    if (!occupant) return;
    // Paired with the Unsubscribe in OnCharacterIrrelevant, which is also what takes the occupant
    // off the list.
    occupant->evt_OnCharacterDisabled.Subscribe(this, &HordeSpawnPoint::OnCharacterIrrelevant);
    m_Occupants.push_back(occupant);
}

void HordeSpawnPoint::OnCharacterIrrelevant(Ref<Boss> occupant) {
    if (occupant) occupant->evt_OnCharacterDisabled.Unsubscribe(this, &HordeSpawnPoint::OnCharacterIrrelevant);
    StartCooldown();
    std::erase(m_Occupants, occupant);
}

void HordeSpawnPoint::Sort() {
    EntityManager<HordeSpawnPoint>::Sort([](const Ref<HordeSpawnPoint>& a, const Ref<HordeSpawnPoint>& b) {
        if (!a || !b) return 0;
        return a->Name().compare(b->Name());
    });
    const auto& places = EntityManager<HordeSpawnPoint>::GetEntries();
    // The ids must follow the new order, so an id read before the sort may now mean another place.
    for (int i = 0; i < places.Count(); ++i) {
        if (places[i]) places[i]->id = i;
    }
}

}  // namespace qh
