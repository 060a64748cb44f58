#pragma once

// What bullets, projectiles and blasts do alike once they have found something.

#include <functional>

#include "engine/base/math/curve.h"
#include "engine/physics/physics.h"
#include "game/weapons/damage/damage_params.h"

namespace qh {

/// All that a shot can hit: not water, usable things, clip volumes, casings or other projectiles.
inline constexpr LayerMask kDefaultImpactLayers{0x63D3FFC9};

struct Blast {
    Vec3 center = kZero;
    float radius = 0.0f;   ///< metres
    const Curve& falloff;  ///< the share of the damage, from the rim (0) to the centre (1)
    float force = 0.0f;
    LayerMask layers;
    Triggers triggers = Triggers::Hit;
    bool fromCollider = false;  ///< measure each victim from the collider touched rather than from its own place
    std::function<bool(const Damageable&)> spare;  ///< those that it passes over, if set
};

namespace Hits {

/// Marks a headshot, and shoves the collider's body if that is loose.
void StrikeCollider(DamageParams& hit);

/// Damages the target. If a player dealt the hit, a practice target adds to their streak, and no target ends it.
void Deliver(DamageParams& hit);

/// The effect and sound of the surface, and with `showDecal` a hole in it.
void ShowImpact(const DamageParams& hit, Vec3 direction, bool showDecal);

/// Damages each Damageable in the blast once, by a whole number. True if it touched any collider at all.
bool Splash(DamageParams& hit, const Blast& blast);

/// Seconds until the shot passes a teammate of the local player, if it will.
std::optional<float> SecsToNearMiss(const DamageParams& shot, Vec3 direction, float speed);

}  // namespace Hits
}  // namespace qh
