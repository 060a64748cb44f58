#pragma once

#include "game/weapons/bullets/explosive_bullet.h"

namespace qh {

/// Explodes on what can be damaged. Off anything else it bounces, and rolls until its fuse ends or someone comes near.
class BulletGrenade : public ExplosiveBullet {
public:
    static void Describe(Type<BulletGrenade>& type);

    void Launch(const DamageParams& shot) override;

    SoundRef bounceSound;
    float minCollisionVelocity = 0.15f;  ///< metres a second, for that sound
    float proximityRadius = 2.0f;        ///< metres
    float proximityExplosionSeconds = 0.5f;
    float velocityScalar = 1.0f;  ///< the share of its speed that it bounces with
    float explodeAfterImpactSecs = 3.0f;

protected:
    void OnCreate() override;
    void OnEnable() override;

    void OnExplode();

private:
    void OnPhysicsStep() override;
    void OnCollisionEnter(const Collision& collision) override;
    void Advance() override;
    void OnBulletImpact() override;

    void SetLoose(bool loose);
    void UpdateProximity();
    bool IsAnyoneNear() const;
    void PlayBounceSound(float speed);

    Ref<Collider> bulletCollider;
    Ref<RigidBody> rb;
    float lastBounceSound = 0.0f;  ///< game seconds
    float explosionTimer = 0.0f;   ///< game seconds; counts only while it bounces
};

/// A grenade that any contact sets off, once it is armed.
class BulletGhostSkull : public BulletGrenade {
public:
    static void Describe(Type<BulletGhostSkull>& type);

    float armingTime = 0.0f;  ///< seconds

private:
    void OnEnable() override;
    void OnCollisionEnter(const Collision& collision) override;

    float initTime = 0.0f;
};

}  // namespace qh
