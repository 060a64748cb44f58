/*
 * Acts on monsters whose colliders enter a level's trigger volumes: one volume returns them to the
 * object pool, one sets their stumbling, one restarts an action flow. The shared base makes the
 * collider a trigger on enable and finds the monster behind a capsule for the first two; the flow
 * volume goes by the "Body" tag instead.
 */
#include "game/ai/monsters/monster_volumes.h"

#include "engine/physics/collider.h"
#include "game/ai/monsters/monster_base.h"
#include "game/flow/action_flow.h"

namespace qh {

void MonsterVolume::OnEnable() {
    GetObject().SetLayer(Layer::Walkable);
    if (const Ref<Collider> collider = GetComponent<Collider>()) collider->SetTrigger(true);
}

Ref<MonsterBase> MonsterVolume::MonsterBody(Collider& other) {
    // Colliders of other shapes give null, so they set off neither the kill nor the hint volume.
    if (!dynamic_cast<CapsuleCollider*>(&other)) return nullptr;
    return other.GetComponentInParent<MonsterBase>();
}

void MonsterKillTrigger::Describe(Type<MonsterKillTrigger>& type) {
    type.Base<MonsterVolume>();
}

void MonsterKillTrigger::OnTriggerEnter(Collider& other) {
    const Ref<MonsterBase> monster = MonsterBody(other);
    if (!monster || monster->IsDead()) return;
    monster->health = -100.0f;
    monster->ReturnToObjectPool(0.0f);
}

void MonsterHintTrigger::Describe(Type<MonsterHintTrigger>& type) {
    QH_FIELDS(type.Base<MonsterVolume>(), enableStumbling);
}

void MonsterHintTrigger::OnTriggerEnter(Collider& other) {
    if (const Ref<MonsterBase> monster = MonsterBody(other)) monster->SetAllowStumbling(enableStumbling);
}

void MonsterActionTrigger::Describe(Type<MonsterActionTrigger>& type) {
    QH_FIELDS(type.Base<MonsterVolume>(), actionsToTrigger);
}

void MonsterActionTrigger::OnTriggerEnter(Collider& other) {
    if (!actionsToTrigger || other.GetObject().Tag() != "Body") return;
    if (other.GetComponentInParent<MonsterBase>()) actionsToTrigger->RestartActions();
}

}  // namespace qh
