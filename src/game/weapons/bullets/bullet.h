#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/component.h"
#include "game/weapons/damage/hits.h"

namespace qh {

class TrailRenderer;

enum class BulletState { Flying = 0, ImpactNextFrame = 1, Bouncing = 3 };

/// A gun's shot, of which every client flies its own. Each physics step it looks along the next stretch of its way;
/// what it finds it hits a step later, and then it returns to the object pool.
class Bullet : public Component {
public:
    static void Describe(Type<Bullet>& type);

    /// The caller has placed the bullet at the muzzle, turned along the record's `bulletVector`.
    virtual void Launch(const DamageParams& shot);

    BulletState State() const { return state; }

    float bulletSpeed = 60.0f;                                ///< metres a second
    float maxFlightDistance = 100.0f;                         ///< metres
    float maxEffectiveRange = 0.0f;                           ///< metres; 0 for no fall-off
    Curve damageFalloff = Curve::Constant(0.0f, 1.0f, 1.0f);  ///< over the share of that range flown
    LayerMask impactLayers = kDefaultImpactLayers;
    Ref<Object> trailPrefab;
    float trailFadeSecs = 0.5f;
    float trailEndSecs = 2.0f;
    int bulletCollisionFrames = 1;  ///< how many steps it looks ahead
    SoundRef whizBySound;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnPhysicsStep() override;

    /// Moves one step on, and looks ahead.
    virtual void Advance();
    virtual void CheckCollision();
    virtual void OnBulletMissed();
    virtual void OnBulletImpact();

    /// Metres that CheckCollision covers.
    float Reach() const { return distancePerFrame * static_cast<float>(bulletCollisionFrames); }
    void SetupCollision(const RaycastHit& hit);
    /// Takes the record out of the bullet, so that nothing that a receiver does can end the flight twice.
    DamageParams EndFlight();

    std::optional<DamageParams> damageParams;  ///< only in flight
    BulletState state = BulletState::Flying;
    Vec3 targetDir = kForward;
    float currentSpeed = 0.0f;
    float currentFlightDistance = 0.0f;  ///< counted in whole steps
    float distancePerFrame = 0.0f;
    bool useDefaultImpactFX = true;

private:
    void ApplyDamage(DamageParams& hit) const;
    void OnStartWhizBy();
    bool CarriesAltTrail() const;

    Ref<TrailRenderer> trail;     ///< its own
    Ref<TrailRenderer> altTrail;  ///< from the effects' pool
    bool foundTarget = false;     ///< the record's reference turns null if the target goes
    int whizByEmitter = -1;
};

}  // namespace qh
