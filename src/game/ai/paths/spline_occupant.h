#pragma once

#include <unordered_map>
#include <vector>

#include "engine/scene/component.h"

namespace qh {

class AvatarBase;
class AvatarPlayer;
class Damageable;
class SplinePath;

/// Records which paths its object occupies, so that those who travel a path find the targets on it.
class SplineOccupant : public Component {
public:
    using OccupantList = std::vector<Ref<SplineOccupant>>;

    static void Describe(Type<SplineOccupant>& type);

    Ref<Damageable> Owner() const { return owner; }
    Ref<AvatarPlayer> OwningPlayer() const { return owningPlayer; }

    /// The registry's own list, which callers must not change, and its count; null and 0 for none.
    static int GetOccupantsForSpline(Ref<SplinePath> spline, const OccupantList*& outOccupants);
    /// Drops a path's list as the path goes.
    static void ForgetPath(Ref<SplinePath> spline);

    std::vector<Ref<SplinePath>> Paths;  ///< occupied while enabled

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnPlayerRespawned(Ref<AvatarBase> player, bool isDead);

    static void AddOccupant(Ref<SplinePath> spline, SplineOccupant& occupant);
    static void RemoveOccupant(SplineOccupant& occupant);

    Ref<Damageable> owner;
    Ref<AvatarPlayer> owningPlayer;

    static inline std::unordered_map<Ref<SplinePath>, OccupantList> sm_SplineOccupantMap;
};

/// Keeps its object at the point of a path nearest a target.
class SplineTracker : public Component {
public:
    static void Describe(Type<SplineTracker>& type);

    void UpdateTracker();

    Ref<SplinePath> SplineTrack;
    Ref<Object> Target;
    bool updateOnlyOnRespawn = false;  ///< move only when the local player spawns or respawns

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnLocalPlayerSpawned(Ref<AvatarBase> avatar, Vec3 position, Vec3 forward);

    Vec3 m_PrevPosition = kZero;
};

}  // namespace qh
