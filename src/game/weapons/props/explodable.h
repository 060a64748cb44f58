#pragma once

#include "game/weapons/props/breakable.h"

namespace qh {

/// A breakable that throws debris when it is shot. Launching it lights a fuse, at whose end it only vanishes.
class Explodable : public Breakable {
public:
    /// Whether the end of the fuse shows an impact effect.
    enum class ExplodeType { AutoDestroy, AutoExplode };

    static void Describe(Type<Explodable>& type);

    void OnObjectLaunched(Ref<SplinePath> pathToFollow) override;
    bool OnDamaged(DamageParams& dmg) override;
    /// Without a shot.
    void Explode();

    ExplodeType explodeType = ExplodeType::AutoDestroy;
    float fuseTimer = 0.0f;            ///< seconds
    Ref<ActionFlow> onExplodeActions;  ///< must be on another object
    std::vector<Ref<Object>> debris;
    float debrisExplosionForce = 500.0f;
    float debrisExplosionTorque = 500.0f;
    float debrisExplosionRadius = 10.0f;
    float debrisLifetimeMin = 5.0f;
    float debrisLifetimeMax = 7.0f;

private:
    void OnCreate() override;
    void DoExplode();
    void Throw(Object& piece) const;
    void OnFuseExpired();
};

}  // namespace qh
