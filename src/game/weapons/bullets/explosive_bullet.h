#pragma once

#include "game/weapons/bullets/curving_bullet.h"
#include "game/weapons/damage/impact_def.h"

namespace qh {

/// A bullet that does its damage by a blast, not by the hit itself.
class ExplosiveBullet : public CurvingBullet {
public:
    static void Describe(Type<ExplosiveBullet>& type);

    float splashDamageRadius = 0.75f;                                    ///< metres
    Curve splashDamageCurve = Curve::EaseInOut(0.0f, 0.3f, 1.0f, 1.0f);  ///< from the rim to the centre
    float explosionForce = 12.0f;
    LayerMask layerMask;           ///< what the blast reaches without `explosionLayerMask`; no triggers
    LayerMask explosionLayerMask;  ///< triggers too
    std::vector<ImpactDef> impactFX;

protected:
    void Advance() override;

    /// Ends the flight. Gives whether the blast touched anything, the ground included.
    bool Explode(Vec3 center, Vec3 normal);

    Vec3 velocity = kZero;  ///< over the last step

private:
    void StartImpactFX(Vec3 hitPoint, Vec3 hitNormal) const;
};

/// Bursts where it strikes.
class BulletOneShot : public ExplosiveBullet {
private:
    void OnBulletImpact() override;
};

}  // namespace qh
