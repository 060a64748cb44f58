#pragma once

#include <string>

#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"
#include "game/flow/action_flow.h"

namespace qh {

class AvatarBase;
class Collider;
class MonsterSpawn;
class SpawnPoint;

/// Where the players of the Survival mode gather to start the next wave; its spawn points show only while it is on.
/// At most one is on at a time; switching one on switches the last one off.
class SurvivalRallyPoint : public Component {
public:
    static void Describe(Type<SurvivalRallyPoint>& type) {
        QH_FIELDS(type, WaveToStart, ActivateAction, TriggerAction, ResetAction);
    }

    static Ref<SurvivalRallyPoint> ActiveRallyPoint() { return activeRallyPoint; }
    bool IsSwitchedOn() const { return activeRallyPoint == this; }
    int TrackedCount() const { return trackedAvatars.Count(); }

    std::string WaveToStart;  ///< the wave's description; empty for the next
    Ref<ActionFlow> ActivateAction;
    Ref<ActionFlow> TriggerAction;
    Ref<ActionFlow> ResetAction;

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnEnable() override { Switch(true); }
    void OnDisable() override { Switch(false); }
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    /// Turns the point and its spawn points on or off.
    void Switch(bool on);
    void CheckGathered();

    FastList<Ref<SpawnPoint>> PlayerSpawnPoints;
    FastList<Ref<MonsterSpawn>> MonsterSpawnPoints;
    FastList<Ref<AvatarBase>> trackedAvatars;
    Ref<Collider> triggerBox;
    bool bDoInitialDisable = true;

    static inline Ref<SurvivalRallyPoint> activeRallyPoint;
};

}  // namespace qh
