/*
 * Wears a cover down under fire and regrows it in a lull. OnDamaged sets the time regrowth may
 * begin, and OnFrame adds health from then on, pushes back the time hits count again, and drives
 * the look and the collider from the share of health lost.
 */
#include "game/weapons/props/destructible_cover.h"

#include "engine/physics/collider.h"
#include "engine/render/components/renderer.h"
#include "game/core/entity_manager.h"
#include "game/weapons/props/dissolve.h"

namespace qh {

void DestructibleCover::Describe(Type<DestructibleCover>& type) {
    QH_FIELDS(type.Base<Damageable>(), protectedSpawnPoints, damageMaterial, healthRegenPerSecond, delayBeforeRegenSecs,
              alwaysDamageable);
}

void DestructibleCover::OnCreate() {
    Damageable::OnCreate();
    ResetHealth();
    entType = EntityType::DestructibleCover;
    std::erase(protectedSpawnPoints, nullptr);
    coverCollider = GetComponent<Collider>();
    if (coverCollider && !alwaysDamageable) coverCollider->SetEnabled(true);
    coverRenderer = GetComponent<Renderer>();
    if (!coverRenderer) return;
    defaultMaterial = coverRenderer->SharedMaterial();
    // A copy of its own, so dissolving this cover leaves others that share the asset whole.
    damagedMaterial = (damageMaterial ? damageMaterial : defaultMaterial)->Copy();
}

void DestructibleCover::OnEnable() {
    Damageable::OnEnable();
    EntityManager<DestructibleCover>::Add(*this);
}

void DestructibleCover::OnDisable() {
    Damageable::OnDisable();
    EntityManager<DestructibleCover>::Remove(*this);
}

void DestructibleCover::OnFrame() {
    const bool regrowing = Time::Now() > nextRegenTime;
    if (regrowing && health < defaultHealth) {
        health = Clamp(health + healthRegenPerSecond * Time::Delta(), 0.0f, defaultHealth);
        // Moved ahead on each frame of regrowth, so the refusal lasts unbroken until health is
        // full.
        nextDamageTime = Time::Now() + (health == defaultHealth ? 1.0f : 0.25f);
    }
    const float lost = health < defaultHealth ? 1.0f - healthPercent() : 0.0f;
    Show(lost);
    // At 25% health lost is 0.75: a cover being shot down still stops shots, while a regrowing one
    // stays open until over 30% is back.
    if (coverCollider && !alwaysDamageable) coverCollider->SetEnabled(lost < (regrowing ? 0.7f : 1.0f));
}

void DestructibleCover::Show(float lost) {
    constexpr float kDissolvePerSecond = 0.275f;
    if (!coverRenderer) return;
    const std::shared_ptr<Material>& look = lost > 0.0f ? damagedMaterial : defaultMaterial;
    if (coverRenderer->SharedMaterial() != look) coverRenderer->SetSharedMaterial(look);
    // The look trails the health: from whole to gone takes 1 / 0.275, about 3.6 seconds.
    Dissolve::Set(*damagedMaterial,
                  MoveTowards(Dissolve::Of(*damagedMaterial), lost, kDissolvePerSecond * Time::Delta()));
}

bool DestructibleCover::OnDamaged(DamageParams& dmg) {
    if (!alwaysDamageable && Time::Now() < nextDamageTime) return false;
    if (!Damageable::OnDamaged(dmg)) return false;
    // Each accepted hit restarts the wait; a refused one has returned above.
    nextRegenTime = Time::Now() + delayBeforeRegenSecs;
    if (IsDead()) OnDestructibleCoverDestroyed.Raise(*this);
    return true;
}

}  // namespace qh
