/*
 * Keeps a burning area alive from start to removal: bodies whose colliders enter go on a list, and
 * a half-second timer damages that list until the duration has passed. OnTriggerEnter feeds
 * AddTarget and tells the owning behaviour, OnFrame drives UpdateDOT, and OnDestroy stops the
 * lingering effect and drops the area's handle. Entries are not removed from the list, so
 * UpdateDOT passes over dead, vanished and inactive ones at each tick.
 */
#include "game/bosses/bartender/molotov_volume_trigger.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "engine/scene/time.h"
#include "game/ai/monsters/monster_base.h"
#include "game/bosses/bartender/bartender_boss_behavior.h"
#include "game/bosses/boss.h"
#include "game/core/game_utils.h"
#include "game/weapons/damage/damageable.h"

namespace qh {

void MolotovVolumeTrigger::Describe(Type<MolotovVolumeTrigger>& type) {
    QH_FIELDS(type, ID, m_Type, Radius, Duration, DotDps);
}

void MolotovVolumeTrigger::OnCreate() {
    Effects = GetComponent<EffectDefinitions>();
}

// Radius and Duration are read once, here; a later change moves neither the sphere nor the end
// time.
void MolotovVolumeTrigger::OnStart() {
    if (const Ref<SphereCollider> sphere = GetComponent<SphereCollider>()) sphere->SetRadius(Radius);
    if (LingerEffect && Effects) Effects->PlayEffect(&*LingerEffect);
    // Zero lies in the past, so the first frame ticks at once instead of half a second later.
    m_DOTUpdateTime = 0.0f;
    m_ShutdownTime = Time::Now() + Duration;
}

void MolotovVolumeTrigger::OnFrame() {
    const float now = Time::Now();
    if (now >= m_ShutdownTime) {
        Destroy(Ref<Object>(&GetObject()));
        return;
    }
    if (now < m_DOTUpdateTime) return;
    // Counted from this frame, not from the time the tick was due, so a two-second stall yields
    // one tick and not four.
    m_DOTUpdateTime = now + m_DOTUpdateFreq;
    UpdateDOT();
}

void MolotovVolumeTrigger::OnTriggerEnter(Collider& other) {
    if (const Ref<Damageable> target = other.GetComponentInParent<Damageable>()) AddTarget(target);
    if (OwningBehavior) OwningBehavior->OnVolumeEntered(&other, m_Type);
}

void MolotovVolumeTrigger::OnDestroy() {
    if (LingerEffect && Effects) Effects->StopEffect(&*LingerEffect);
    if (OwningBehavior) OwningBehavior->RemoveVolumeTriggerHandle(ID);
}

void MolotovVolumeTrigger::AddTarget(Ref<Damageable> target) {
    if (!target) return;
    // The owning boss is left out, so its own area does not burn it.
    if (OwningBehavior && &target->GetObject() == &OwningBehavior->GetObject()) return;
    // A body with several colliders enters several times but must burn once per tick.
    if (std::ranges::find(m_MolotovDOTList, target) != m_MolotovDOTList.end()) return;
    m_MolotovDOTList.push_back(target);
    if (const Ref<MonsterBase> monster = target->GetObject().Root().GetComponent<MonsterBase>()) {
        m_MonsterLookup[target] = monster;
    }
    if (EffectEnterVolume && Effects) Effects->PlayEffect(&*EffectEnterVolume);
}

void MolotovVolumeTrigger::UpdateDOT() {
    if (!GameUtils::IsNetAuthoritative() || DotDps <= 0.0f || m_MolotovDOTList.empty()) return;
    const Ref<Damageable> cause = OwningBehavior ? Ref<Damageable>(&OwningBehavior->GetOwner()) : Owner;
    // A tick may end a monster, whose release can bring others into the area: walk a copy.
    const std::vector<Ref<Damageable>> targets = m_MolotovDOTList;
    for (const Ref<Damageable>& target : targets) {
        if (!target || target->IsDead()) continue;
        if (const auto found = m_MonsterLookup.find(target); found != m_MonsterLookup.end()) {
            const Ref<MonsterBase> monster = found->second;
            if (!monster || !monster->GetObject().IsActive() || !monster->IsEnabled()) continue;
        }
        // Receivers may change the record, so each starts afresh.
        DamageParams dmg;
        dmg.type = m_Type;
        dmg.cause = cause;
        dmg.hitPoint = GetObject().Position();
        // With DotDps at 10 and a tick every 0.5 s, each tick deals 5.
        dmg.damage = dmg.damageUnmodified = DotDps * m_DOTUpdateFreq;
        dmg.target = target;
        dmg.targetViewId = target->ViewID();
        target->OnDamaged(dmg);
    }
}

}  // namespace qh
