/*
 * Waits for the ready players to gather in a trigger and then starts a wave. The enabled state of
 * the component drives it: enabling and disabling both run Switch, which maintains the one shared
 * active point and the child spawn points. Trigger events update the tracked avatars and each
 * leads to the gathering check. The trigger flow restarts wherever that check succeeds, but the
 * wave is started by the master alone.
 */
#include "game/match/modes/survival_rally_point.h"

#include "engine/base/text/log.h"
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/scene/layers.h"
#include "game/ai/monsters/monster_spawn.h"
#include "game/avatar/avatar_base.h"
#include "game/core/entity_manager.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/match/spawning/spawn_point.h"

namespace qh {

void SurvivalRallyPoint::OnCreate() {
    GetObject().SetLayer(Layer::AvatarTrigger);
    triggerBox = GetComponent<Collider>();
    if (triggerBox) {
        triggerBox->SetTrigger(true);
    } else {
        Log::Error("[SurvivalRallyPoint] Rally point defined without a collider! ({})", GetObject().Name());
    }
    // Inactive children are included, since Switch is what activates them later.
    for (const Ref<SpawnPoint>& point : GetObject().GetComponentsInChildren<SpawnPoint>(Inactive::Include)) {
        PlayerSpawnPoints.Add(point);
    }
    for (const Ref<MonsterSpawn>& point : GetObject().GetComponentsInChildren<MonsterSpawn>(Inactive::Include)) {
        MonsterSpawnPoints.Add(point);
    }
    EntityManager<SurvivalRallyPoint>::Add(*this);
    // Called directly so that the spawn points and the trigger start switched off. The initial
    // flag lets ResetAction run this once although the point was never active; a second switch-off
    // from the next line finds the flag cleared.
    Switch(false);
    SetEnabled(false);
}

void SurvivalRallyPoint::OnDestroy() {
    EntityManager<SurvivalRallyPoint>::Remove(*this);
    // The shared reference must not outlast the point it names.
    if (activeRallyPoint == this) activeRallyPoint = nullptr;
}

void SurvivalRallyPoint::Switch(bool on) {
    if (!on) {
        if (activeRallyPoint == this || bDoInitialDisable) {
            bDoInitialDisable = false;
            if (activeRallyPoint == this) activeRallyPoint = nullptr;
            if (ResetAction) ResetAction->RestartActions();
        }
        trackedAvatars.Clear();
    } else if (activeRallyPoint != this) {
        if (const Ref<SurvivalRallyPoint> last = activeRallyPoint) {
            last->SetEnabled(false);
            if (activeRallyPoint == last) last->Switch(false);  // it was on, though its component was off
        }
        // Set only after the last point is off: that point restarts its ResetAction only while it
        // is still the active one.
        activeRallyPoint = this;
        if (ActivateAction) ActivateAction->RestartActions();
    }
    for (const Ref<SpawnPoint>& point : PlayerSpawnPoints) {
        if (point) point->GetObject().SetActive(on);
    }
    for (const Ref<MonsterSpawn>& point : MonsterSpawnPoints) {
        if (point) point->GetObject().SetActive(on);
    }
    if (triggerBox) triggerBox->SetEnabled(on);
}

void SurvivalRallyPoint::OnTriggerEnter(Collider& other) {
    // An avatar with several colliders enters more than once but counts once.
    if (const Ref<AvatarBase> avatar = other.GetComponentInParent<AvatarBase>()) trackedAvatars.AddUnique(avatar);
    CheckGathered();
}

void SurvivalRallyPoint::OnTriggerExit(Collider& other) {
    if (const Ref<AvatarBase> avatar = other.GetComponentInParent<AvatarBase>()) trackedAvatars.Remove(avatar);
    CheckGathered();
}

void SurvivalRallyPoint::CheckGathered() {
    const Ref<GameMode> mode = GameMode::Get();
    // Nobody ready: there is nobody to wait for, and no wave to start.
    if (!mode || mode->ReadyPlayers().Count() == 0 || trackedAvatars.Count() < mode->ReadyPlayers().Count()) return;
    // Closing the trigger and forgetting the avatars keeps one gathering from starting several
    // waves; switching the point on opens the trigger again.
    if (triggerBox) triggerBox->SetEnabled(false);
    trackedAvatars.Clear();
    if (TriggerAction) TriggerAction->RestartActions();
    const Ref<HordeSurvivalBase> horde = HordeSurvivalBase::GetHordeMode();
    if (!horde || !Network::IsMasterClient()) return;
    if (WaveToStart.empty()) {
        horde->StartNextWave(-1);
    } else {
        horde->StartWaveByDescription(WaveToStart);
    }
}

}  // namespace qh
