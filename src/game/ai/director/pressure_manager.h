#pragma once

#include <vector>

#include "engine/base/event.h"
#include "engine/scene/component.h"

namespace qh {

class PressureProvider;
class PressureTarget;
class SpawnPoint;
class SplinePath;

/// Announces its disabling, so that the other side of each pressure drops it.
class PressureBaseBehavior : public Component {
public:
    static void Describe(Type<PressureBaseBehavior>&) {}

    Event<Ref<PressureBaseBehavior>> evt_OnDisabled;

protected:
    void OnDisable() override;
};

/// A player spawn point's share of pressure: the sum of what its providers put on it while they are not suspended.
class PressureTarget : public PressureBaseBehavior {
public:
    struct ProviderData {
        Ref<PressureProvider> Provider;
        int Pressure = 0;
    };

    static void Describe(Type<PressureTarget>& type);

    int Pressure() const { return pressure; }
    /// The first pressure of a provider stays.
    void AddProvider(Ref<PressureProvider> provider, int providerPressure);
    void RemoveAggressor(Ref<PressureProvider> provider);
    void UpdatePressure(int delta);

    /// The target and the change.
    Event<Ref<PressureTarget>, int> evt_OnApplyPressure;

private:
    int GetProvider(const Ref<PressureProvider>& provider) const;
    void OnProviderDestroyed(Ref<PressureBaseBehavior> provider);
    void OnProviderSuspended(Ref<PressureProvider> provider, bool suspended);
    void UpdatePressureDebug();

    int pressure = 0;
    std::vector<ProviderData> m_Providers;
};

/// An aggressor's hold on the targets it presses; suspended, its pressure leaves them all until it resumes.
class PressureProvider : public PressureBaseBehavior {
public:
    static void Describe(Type<PressureProvider>& type);

    int SuspendRefCount() const { return suspendRefCount; }
    bool IsSuspended() const { return suspendRefCount > 0; }
    const std::vector<Ref<PressureTarget>>& Targets() const { return m_Targets; }
    void AddTarget(Ref<PressureTarget> target);
    void RemoveTarget(Ref<PressureTarget> target);
    void RemoveAllTargets();
    void SuspendAggression(bool suspend);

    Event<Ref<PressureProvider>, bool> evt_OnSuspended;

private:
    int GetTarget(const Ref<PressureTarget>& target) const;
    void OnRemoveTarget(int targetIdx);
    void OnTargetDisabled(Ref<PressureBaseBehavior> target);

    int suspendRefCount = 0;
    std::vector<Ref<PressureTarget>> m_Targets;
};

/// Limits how many aggressors press one player at a time. A target is always the object of a player spawn point: a
/// player's avatar stands for the spawn point it occupies. Every client keeps its own; nothing is sent.
namespace PressureManager {

inline int sm_MaxPressurePerTarget = 10;
inline bool ShowPressureUI = false;

void Init(int maxPressurePerTarget);
/// Introduces the spawn point to everything on the path network that leads to it, each path once.
void RegisterPlayerSpawn(Ref<SplinePath> path, Ref<SpawnPoint> playerSpawn);
/// The maximum, grown while some players are dead.
int GetPressurePerTarget();
void SetMaxPressurePerTarget(int pressure);

/// Null for an avatar without a spawn point.
Ref<Object> ResolveTarget(Ref<Object> target);
Ref<Object> ResolveTarget(Ref<Component> target);

bool ApplyPressure(Ref<Object> target, Ref<Object> provider, int pressure);
bool ApplyPressure(Ref<Component> target, Ref<Component> provider, int pressure);
void RelievePressure(Ref<Object> target, Ref<Object> provider);
void RelievePressure(Ref<Component> target, Ref<Component> provider);
Ref<PressureTarget> RegisterTarget(Ref<Object> target);
Ref<PressureTarget> RegisterTarget(Ref<Component> target);
Ref<PressureTarget> GetTarget(Ref<Component> target);
Ref<PressureProvider> RegisterAggressor(Ref<Object> provider);
Ref<PressureProvider> RegisterAggressor(Ref<Component> provider);
Ref<PressureProvider> GetProvider(Ref<Object> provider);
Ref<PressureProvider> GetProvider(Ref<Component> provider);
void SuspendAggressor(Ref<Object> provider, bool suspend);
void SuspendAggressor(Ref<Component> provider, bool suspend);
void RemoveAllAggressorTargets(Ref<Object> provider);
void RemoveAllAggressorTargets(Ref<Component> provider);
int GetPressureOnTarget(Ref<Object> target);
/// Of the spawn points that hold a living avatar, the first with the least pressure; null and INT_MAX without one.
Ref<SpawnPoint> LeastPressedLivingSpawn(const std::vector<Ref<SpawnPoint>>& spawns, int& pressure);
int GetPressureOnTarget(Ref<Component> target);

}  // namespace PressureManager

}  // namespace qh
