#pragma once

#include <string>
#include <vector>

#include "engine/base/math/color.h"
#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"

namespace qh {

class Boss;
class SpawnPoint;
class SplinePath;

/// A place in a wave level from which a boss, or a monster it calls up, enters and acts. A spline path on the same
/// object puts the place at the path's start, facing along it. Nothing of it travels: every client keeps its own.
class HordeSpawnPoint : public Component {
public:
    enum class ESpawnPointResult {
        Success = 0,
        Failed_Reserved = 1,
        Failed_Occupants = 2,
        Failed_Cooldown = 3,
        Failed_Tags = 4,
        Failed_Player = 5,
        Failed_Pressure = 6,
        Failed_Collision = 7,
    };

    static void Describe(Type<HordeSpawnPoint>& type);

    int ID() const { return id; }
    Ref<SplinePath> Path() const { return path; }

    ESpawnPointResult AllowSpawn(int pressure, float overlapRange, const std::vector<std::string>& tags);
    /// One of the passing places of the lowest weight, at random; null for none.
    static Ref<HordeSpawnPoint> FindSpawnPoint(int pressure, float overlapRange, const std::vector<std::string>& tags);
    Vec3 GetPosition() const;
    Quat GetRotation() const;
    /// A reservation counts as one.
    int GetNumOccupants() const;
    int GetWeight();
    int GetTotalPressure();
    int GetMaxPressure();
    /// At most once a frame.
    void CalculatePressure();
    /// Straight onto the targets of the relevant player spawn points, with no provider.
    void ApplyPressure(int pressure);
    void RelievePressure(int pressure);
    void ApplyPressure(Ref<Boss> character);
    void RelievePressure(Ref<Boss> character);
    /// Sends the character against the living player of the least-pressed relevant spawn point; always false.
    bool ApplyLowestPressure(Ref<Boss> character);
    void StartCooldown();
    void RegisterPlayerSpawn(Ref<SpawnPoint> spawn);
    void RegisterOccupant(Ref<Boss> occupant);
    /// Renumbers the places in order of their names.
    static void Sort();

    Color EditorColor{0.0f, 0.0f, 1.0f, 1.0f};
    int MaxOccupants = 1;
    float ReuseCooldown = 0.25f;  ///< seconds unusable after a use or after an occupant leaves
    std::vector<Ref<SpawnPoint>> RelevantPlayerSpawns;
    std::vector<std::string> Tags;
    bool IsReserved = false;

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnCharacterIrrelevant(Ref<Boss> occupant);
    /// The least-pressed relevant spawn point with a living player, or null; and its pressure.
    Ref<SpawnPoint> LeastPressed(int& pressure) const;

    int id = 0;
    Ref<SplinePath> path;
    std::vector<Ref<Boss>> m_Occupants;
    int m_TotalPressure = 0;
    int m_MaxPressure = 0;
    int m_PressureCalcFrame = 0;
    float m_CooldownStartTime = 0.0f;  ///< game time at which the cooldown ends

    static inline FastList<Ref<HordeSpawnPoint>> sm_SpawnPoints{20};
};

}  // namespace qh
