#pragma once

#include "game/core/lists/fast_list.h"
#include "game/flow/action_flow.h"
#include "game/weapons/damage/damageable.h"
#include "game/weapons/damage/impact_def.h"

namespace qh {

class BreakableRespawner;
class ShootableGroup;

/// A prop with one hit point, which scores and vanishes when it breaks. Every client breaks its own copy.
class Breakable : public Damageable {
public:
    static void Describe(Type<Breakable>& type);

    bool OnDamaged(DamageParams& dmg) override;
    virtual void StartImpactFX(Vec3 hitPoint, Vec3 hitNormal, bool spawnScoreFX = true);
    void AddScore(int score) const;
    /// Only the first group counts.
    void SetShootableGroup(ShootableGroup& newGroup);
    Ref<ShootableGroup> Group() const { return group; }
    /// For one that only this client knows of.
    void SetManuallyAllocated() { manuallyAllocated = true; }

    int points = 0;
    bool onlyScoreOnce = false;
    std::vector<ImpactDef> impactFX;

protected:
    void OnCreate() override;

    /// Tells the group, scores, and shows the effects.
    void ReportBreak(const DamageParams& dmg);
    void Remove();
    bool IsSpent() const { return onlyScoreOnce && alreadyScored; }

private:
    bool Scores() const;

    Ref<ShootableGroup> group;
    bool alreadyScored = false;
    bool manuallyAllocated = false;
};

/// Makes one set of the breakables below it, which fills again when all are down.
class ShootableGroup : public Component {
public:
    static void Describe(Type<ShootableGroup>& type);

    void HitTarget(Breakable& target);
    void ResetGroup();

    std::vector<Ref<Breakable>> shootables;  ///< when empty, all below
    Ref<ActionFlow> targetHitActions;
    Ref<ActionFlow> groupFinishedActions;

private:
    void OnStart() override;

    std::vector<Ref<BreakableRespawner>> respawners;
    FastList<Ref<Breakable>> remaining;
};

/// Puts a new item in its place whenever the last one is gone.
class BreakableRespawner : public Component {
public:
    static void Describe(Type<BreakableRespawner>& type);

    void TriggerRespawn(bool playFX) { RespawnItem(playFX); }
    Ref<Breakable> GetLastItemSpawned() const;

    Ref<Object> itemPrefab;
    bool waitUntilTriggered = false;
    bool parentToRespawner = false;
    float delayBeforeSpawn = 0.0f;  ///< seconds, give or take a fifth
    float delayBeforeRespawn = 0.0f;
    Ref<Object> respawnFXPrefab;
    SoundRef respawnSound;

private:
    void OnStart() override;
    void OnFrame() override;
    void SpawnAfter(float secs);
    void RespawnItem(bool playFX = true);

    bool needsRespawn = false;
    float respawnTime = 0.0f;
    Ref<Object> lastItemSpawned;
};

}  // namespace qh
