#pragma once

#include "game/weapons/bullets/bullet.h"
#include "game/weapons/damage/impact_def.h"

namespace qh {

/// The menu gun's bullet. Within one step it takes a button before any wall, and it leaves no holes.
class BulletMenu : public Bullet {
public:
    static void Describe(Type<BulletMenu>& type);

    BulletMenu() { useDefaultImpactFX = false; }

    std::vector<ImpactDef> impactFX;

private:
    void CheckCollision() override;
    void OnBulletImpact() override;
};

}  // namespace qh
