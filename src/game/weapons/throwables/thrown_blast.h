#pragma once

#include <vector>

#include "game/weapons/throwables/throwable.h"

namespace qh {

/// The settings of a thrown thing that explodes: full damage at its centre, falling off toward the rim. A second base
/// of the item, so that content sets these fields under the item's own type.
class ThrownBlast {
public:
    template <class T>
    static void DescribeFields(Type<T>& type) {
        QH_FIELDS(type, damage, splashDamageRadius, splashDamageCurve, explosionForce, layerMask, damageSelf, impactFX);
    }

    int damage = 80;                                                     ///< at the centre
    float splashDamageRadius = 1.5f;                                     ///< metres
    Curve splashDamageCurve = Curve::EaseInOut(0.0f, 0.3f, 1.0f, 1.0f);  ///< from the rim to the centre
    float explosionForce = 12.0f;
    LayerMask layerMask;
    bool damageSelf = true;  ///< the blast reaches triggers too
    std::vector<ImpactDef> impactFX;

protected:
    /// This blast, in the name of the avatar with that view id.
    ThrownSplash SplashOf(WeaponType weapon, int attackerViewId) const {
        return {.weapon = weapon,
                .attackerViewId = attackerViewId,
                .damage = damage,
                .radius = splashDamageRadius,
                .falloff = splashDamageCurve,
                .force = explosionForce,
                .layers = layerMask,
                .triggers = damageSelf ? Triggers::Hit : Triggers::Ignore};
    }
};

}  // namespace qh
