/*
 * Breaks props, scores them, and keeps sets of them and their replacements. A breaking hit runs
 * from OnDamaged through ReportBreak, which tells the group, adds the points and plays the effect,
 * and ends in Remove. The group keeps the members still standing, starts one flow for a hit and
 * another when none is left, then refills itself. A respawner polls the item it made and spawns
 * another once its reference is empty, and the group picks up such items whenever it resets.
 */
#include "game/weapons/props/breakable.h"

#include "engine/base/math/random.h"
#include "engine/net/network.h"
#include "game/app/game_manager.h"
#include "game/core/pools/object_pool.h"
#include "game/flow/optional_flow.h"
#include "game/match/score/score_counter_manager.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/presentation/effects/fx_manager.h"

namespace qh {

void Breakable::Describe(Type<Breakable>& type) {
    QH_FIELDS(type.Base<Damageable>(), points, onlyScoreOnce, impactFX);
}

void Breakable::OnCreate() {
    Damageable::OnCreate();
    entType = EntityType::Breakable;
    health = 1.0f;
    GetObject().SetName(ReplaceAll(Name(), "(Clone)", ""));
}

bool Breakable::OnDamaged(DamageParams& dmg) {
    // Swallows hits after the break, such as the other pellets of one shot, so the points and the
    // group count once.
    if (!GetObject().IsActive() || IsDead()) return true;
    if (!Damageable::OnDamaged(dmg)) return false;
    if (!IsDead()) return true;
    Guarded(this, [&] { ReportBreak(dmg); });
    alreadyScored = true;
    OnPreDestroy();
    Remove();
    return true;
}

void Breakable::ReportBreak(const DamageParams& dmg) {
    if (group) group->HitTarget(*this);
    // Points come before the effect, because StartImpactFX marks the prop as scored and an
    // onlyScoreOnce prop would then earn nothing.
    AddScore(points);
    StartImpactFX(dmg.hitPoint, dmg.hitNormal);
}

void Breakable::Remove() {
    // A copy without a view, or one spawned locally, goes back to the pool; a networked one is
    // destroyed by the master client, while the others only hide theirs.
    if (manuallyAllocated || !netView) return ObjectPool::Release(GetObject());
    if (Network::Client().IsMasterClient()) return Network::Destroy(GetObject());
    GetObject().SetActive(false);
}

bool Breakable::Scores() const {
    const Ref<GameManager> manager = GameManager::Instance();
    return manager && manager->EnableScoring() && !IsSpent();
}

void Breakable::AddScore(int score) const {
    if (Scores()) ScoreCounterManager::AddScore(score * GameManager::GetBonusScoreMultiplier());
}

void Breakable::StartImpactFX(Vec3 hitPoint, Vec3 hitNormal, bool spawnScoreFX) {
    const ImpactDef* impact = ImpactDef::PickFrom(impactFX);
    if (!impact) return Log::Warning("[Breakable] No impact FX options for {}", Name());

    const bool scores = Scores();
    impact->Play(GetObject(), hitPoint, hitNormal, scores && spawnScoreFX,
                 impact->spawnFxAtImpactPos ? hitPoint : Position());
    if (scores) alreadyScored = true;
}

void Breakable::SetShootableGroup(ShootableGroup& newGroup) {
    if (group) {
        return Log::Error("[Breakable] shootable '{}' added to more than one shootable group!  Ignoring: {}", Name(),
                          newGroup.Name());
    }
    group = newGroup;
}

void ShootableGroup::Describe(Type<ShootableGroup>& type) {
    QH_FIELDS(type, shootables, targetHitActions, groupFinishedActions);
}

void ShootableGroup::OnStart() {
    if (shootables.empty()) shootables = GetComponentsInChildren<Breakable>(Inactive::Include);
    respawners = GetComponentsInChildren<BreakableRespawner>(Inactive::Include);
    for (const Ref<Breakable>& member : shootables) {
        if (member) member->SetShootableGroup(*this);
    }
    ResetGroup();
}

void ShootableGroup::ResetGroup() {
    remaining.Clear();
    for (const Ref<Breakable>& member : shootables) {
        if (member) remaining.AddUnique(member);
    }
    for (const Ref<BreakableRespawner>& respawner : respawners) {
        const Ref<Breakable> item = respawner ? respawner->GetLastItemSpawned() : nullptr;
        if (!item) continue;
        remaining.AddUnique(item);
        if (item->Group() != this) item->SetShootableGroup(*this);
    }
}

void ShootableGroup::HitTarget(Breakable& target) {
    const Ref<GameManager> manager = GameManager::Instance();
    // With stage advance off, hits neither start a flow nor shrink the set.
    if (!manager || !manager->EnableStageAdvance) return;
    OptionalFlow::Start(targetHitActions);
    remaining.RemoveFast(target);
    // A set that has just filled again still holds the member that broke last, which has vanished since.
    remaining.RemoveNulls();
    // Of three members, the first two breaks stop here; the third starts the finishing flow and
    // refills the set.
    if (!remaining.IsEmpty()) return;
    OptionalFlow::Start(groupFinishedActions);
    ResetGroup();
}

void BreakableRespawner::Describe(Type<BreakableRespawner>& type) {
    QH_FIELDS(type, itemPrefab, waitUntilTriggered, parentToRespawner, delayBeforeSpawn, delayBeforeRespawn,
              respawnFXPrefab, respawnSound);
}

void BreakableRespawner::OnStart() {
    if (!itemPrefab) {
        Log::Error("[WeaponSpawner] Invalid set up {}", Name());
        return SetEnabled(false);
    }
    if (waitUntilTriggered) return;
    // A first item without delay appears silently; a delayed one comes through OnFrame, with
    // effect and sound.
    delayBeforeSpawn > 0.0f ? SpawnAfter(delayBeforeSpawn) : RespawnItem(false);
}

void BreakableRespawner::OnFrame() {
    if (waitUntilTriggered || Time::Now() <= respawnTime) return;
    // Two steps: an empty reference first sets the timer, and a later frame past respawnTime makes
    // the item.
    if (needsRespawn) return RespawnItem();
    if (!lastItemSpawned) SpawnAfter(delayBeforeRespawn);
}

void BreakableRespawner::SpawnAfter(float secs) {
    needsRespawn = true;
    // A delay of 10 seconds becomes 8 to 12, so respawners with equal delays drift apart.
    respawnTime = Time::Now() + Random::Range(0.8f * secs, 1.2f * secs);
}

Ref<Breakable> BreakableRespawner::GetLastItemSpawned() const {
    return lastItemSpawned ? lastItemSpawned->GetComponent<Breakable>() : nullptr;
}

void BreakableRespawner::RespawnItem(bool playFX) {
    needsRespawn = false;
    if (lastItemSpawned || !itemPrefab) return;
    lastItemSpawned = Instantiate(*itemPrefab, Position(), Rotation());
    if (const Ref<Breakable> item = GetLastItemSpawned()) {
        // Marks the item as local, so that Remove returns it to the pool and does not destroy it
        // over the network.
        item->SetManuallyAllocated();
        if (parentToRespawner) lastItemSpawned->SetParent(GetObject());
    }
    if (!playFX) return;
    respawnSound.PlayAt(Position());
    if (respawnFXPrefab) FXManager::StartFX(respawnFXPrefab, Position(), kIdentity);
}

}  // namespace qh
