/*
 * Enrages a monster for as long as the component is enabled. OnEnable swaps matching materials,
 * raises health and weapon damage and starts a timed shift, OnFrame drives that shift through a
 * shader property, and OnDisable puts materials and weapon damage back. m_Swapped and the amounts
 * noted in OnCreate hold what is needed for the way back.
 */
#include "game/bosses/bartender/enraged_monster.h"

#include "engine/render/assets/material.h"
#include "engine/render/assets/shader.h"
#include "engine/render/components/renderer.h"
#include "engine/scene/time.h"
#include "game/ai/monsters/monster_base.h"
#include "game/weapons/damage/damageable.h"
#include "game/weapons/damage/weapon_phantom.h"

namespace qh {

namespace {

const PropertyId& EnrageProperty() {
    static const PropertyId id("_EnrageDissolve");
    return id;
}

/// Whether `instance` is a renderer's own copy of `shared`.
bool IsCopyOf(const std::shared_ptr<Material>& instance, const std::shared_ptr<Material>& shared) {
    // The match is by name alone: a shared material "Hide" fits a copy named "Hide (Instance)", so
    // the names in the pairs must be distinct.
    return instance && shared && instance->name == shared->name + " (Instance)";
}

}  // namespace

void EnragedMonster::SEnrageMonsterMaterials::Describe(Type<SEnrageMonsterMaterials>& type) {
    QH_FIELDS(type, Normal, Enraged);
}

void EnragedMonster::Describe(Type<EnragedMonster>& type) {
    QH_FIELDS(type, MonsterHealthMultiplier, MonsterDamageMultiplier, EnrageShiftDuration, EnrageEnterVolumeEffect,
              m_EnrageMaterials);
}

void EnragedMonster::OnCreate() {
    Effects = GetComponent<EffectDefinitions>();
    m_Damageable = GetComponent<Damageable>();
    m_Monster = GetComponent<MonsterBase>();
    // Notes the amounts before any enraging, so OnDisable can restore them exactly and repeated
    // enraging does not add up.
    for (const Ref<WeaponPhantom>& phantom : GetComponentsInChildren<WeaponPhantom>(Inactive::Include)) {
        m_WeaponPhantoms[phantom] = phantom->DefaultDamage.Amount;
    }
}

void EnragedMonster::OnEnable() {
    m_MaterialsToEnrage.clear();
    m_Swapped.clear();
    for (const Ref<Renderer>& renderer : GetComponentsInChildren<Renderer>()) {
        // Kept for the swap back, and fetched before SetSharedMaterial replaces it.
        const std::shared_ptr<Material> instance = renderer->OwnMaterial();
        for (const SEnrageMonsterMaterials& pair : m_EnrageMaterials) {
            if (!IsCopyOf(instance, pair.Normal)) continue;
            renderer->SetSharedMaterial(pair.Enraged);
            // Asking again after the swap yields the renderer's copy of the enraged material, so
            // the shift is written there and not to the shared asset.
            m_MaterialsToEnrage.push_back(renderer->OwnMaterial());
            m_Swapped.push_back({renderer, instance, m_MaterialsToEnrage.back()});
            break;
        }
    }
    if (m_Damageable && m_Monster) {
        // Works from current health: a monster at 80 with a multiplier of 1.5 goes to 120, and 120
        // becomes its default too.
        const float raised = m_Damageable->health * MonsterHealthMultiplier;
        m_Damageable->health = raised;
        m_Damageable->SetDefaultHealth(raised, false);
        for (const auto& [phantom, authored] : m_WeaponPhantoms) {
            if (phantom) phantom->DefaultDamage.Amount *= MonsterDamageMultiplier;
        }
    }
    m_ShiftToEnrage = true;
    m_EnrageStartTime = Time::Now();
    m_EnrageFinishTime = m_EnrageStartTime + EnrageShiftDuration;
    if (Effects && EnrageEnterVolumeEffect.ID != 0) Effects->PlayEffect(EnrageEnterVolumeEffect);
}

void EnragedMonster::OnFrame() {
    if (!m_ShiftToEnrage) return;
    const float now = Time::Now();
    // Rises linearly from 0 to 1: started at 10 with a duration of 2, it stands at 0.25 at time
    // 10.5. A duration of zero skips the division and goes straight to the end value.
    if (now < m_EnrageFinishTime && EnrageShiftDuration > 0.0f) {
        WriteEnrage(1.0f - (m_EnrageFinishTime - now) / EnrageShiftDuration);
        return;
    }
    // Frames seldom land on the finish time, so the last step writes exactly 1.
    WriteEnrage(1.0f);
    m_ShiftToEnrage = false;
}

void EnragedMonster::OnDisable() {
    m_ShiftToEnrage = false;
    WriteEnrage(0.0f);
    // Each renderer gets back the very copy it showed, which the monster's own dissolve goes on writing to.
    for (const Swap& swap : m_Swapped) {
        // A renderer that has been given another material since the swap keeps it.
        if (swap.renderer && swap.renderer->SharedMaterial() == swap.enraged)
            swap.renderer->SetSharedMaterial(swap.normal);
    }
    m_Swapped.clear();
    if (m_Damageable && m_Monster) {
        for (const auto& [phantom, authored] : m_WeaponPhantoms) {
            if (phantom) phantom->DefaultDamage.Amount = authored;
        }
    }
    // Going back to the pool switches it off for good, so that the next monster from there is not born enraged.
    SetEnabled(false);
}

void EnragedMonster::WriteEnrage(float value) {
    // Reaches only the copies made by the latest OnEnable, which clears this list before filling
    // it.
    for (const std::shared_ptr<Material>& material : m_MaterialsToEnrage) {
        if (material) material->SetFloat(EnrageProperty(), value);
    }
}

}  // namespace qh
