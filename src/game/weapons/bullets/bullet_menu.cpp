/*
 * Casts twice along each stretch, first for shootable triggers alone and then for all impact
 * layers, so that a trigger behind a wall still wins within Reach.
 */
#include "game/weapons/bullets/bullet_menu.h"

#include "game/presentation/effects/fx_manager.h"

namespace qh {

void BulletMenu::Describe(Type<BulletMenu>& type) {
    QH_FIELDS(type.Base<Bullet>(), impactFX);
}

void BulletMenu::CheckCollision() {
    const Ray ray(Position(), targetDir);
    std::optional<RaycastHit> hit = Physics::Raycast(ray, Reach(), impactLayers & Layer::ShootableTriggers);
    if (!hit) hit = Physics::Raycast(ray, Reach(), impactLayers);
    if (hit) SetupCollision(*hit);
}

void BulletMenu::OnBulletImpact() {
    if (const ImpactDef* impact = ImpactDef::PickFrom(impactFX)) {
        impact->soundFX.PlayAt(Position());
        FXManager::StartFX(impact->fxPrefab, damageParams->hitPoint, Rotation());
    }
    // Comes last, because it empties the record read above.
    Bullet::OnBulletImpact();
}

}  // namespace qh
