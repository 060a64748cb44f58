#pragma once

#include "engine/audio/sound.h"
#include "game/weapons/damage/damageable.h"
#include "game/weapons/throwables/throwable.h"

namespace qh {

class Animator;
class ParticleSystem;

/// A trap that arms where it lands on walkable ground and goes off when something steps in. The master alone hears
/// its trigger, hurts what is near, and ends it; every change of state travels to all as the new state.
class Trap : public Throwable, public IDamageable {
public:
    enum class TrapMsg { Idle, Armed, Activated, Explode, Destruct };

    static void Describe(Type<Trap>& type);

    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;

    bool OnDamaged(DamageParams& dmg) override;
    bool IsBreakableOrShootableType() const override { return true; }
    bool AllowDecals() const override { return false; }

    virtual void OnNetworkTrapMsg(int msg);

    /// Called by name from the trap's own content: the arm effects, and the blast after the trigger animation.
    void OnArmed();
    void Explode();
    void Disarm();
    bool IsTrapUndeployed() const { return state == TrapMsg::Idle; }
    TrapMsg State() const { return state; }
    int AttackerViewID() const { return attackerViewID; }

    WeaponType weaponType = WeaponType::LightningTrap;
    int damage = 80;                  ///< to each, each time, with no fall-off
    float splashDamageRadius = 5.0f;  ///< metres; also the lingering effect's scale
    float explosionForce = 12.0f;
    float damageOverTimeDuration = 0.0f;  ///< seconds after the blast in which it hurts again
    float damageRate = 0.2f;              ///< seconds between hurts
    LayerMask layerMask;
    float heightOffset = 0.0f;      ///< metres above the ground at which it settles
    float autoDestroySecs = 15.0f;  ///< after a release, while it has not armed; 0 or less never
    float maxDistanceFromNavMesh = 1.0f;
    LayerMask triggerLayerMask;  ///< what sets it off by stepping in
    std::vector<ImpactDef> explodeFX;
    Ref<Object> lingerFX, armedFX;
    SoundRef armSound, armSoundLoop, bounceSound, triggerSound;
    float minCollisionVelocity = 0.05f;

protected:
    void OnCreate() override;
    void OnDisable() override;
    void ResetThrowable() override;
    /// One that was set lies where it was set; only one still on its way goes on.
    void OnThrowerLeft() override {
        if (state == TrapMsg::Idle) Throwable::OnThrowerLeft();
    }
    void OnCollisionEnter(const Collision& collision) override;
    void OnCollisionStay(const Collision& collision) override;
    void OnTriggerEnter(Collider& other) override;

private:
    void OnFrame() override;

    void net_Arm(Vec3 position, Quat rotation);
    void TryToArm(const Collision& collision);
    void Arm();
    bool IsValidActivator(const Collider& collider) const;
    void ApplyTrapDamage();
    void OnActivated();
    void OnExplode();
    void OnDestruct();
    void Destruct();
    void DelayedAutoDestroy();
    void RemoveWhenPeriodIsOver();
    void StopSounds();
    void Send(TrapMsg msg);

    Ref<Animator> animator;
    Ref<ParticleSystem> armedParticle;
    Ref<Object> lingerFXObject;
    float lastBounceSound = 0.0f;
    int attackerViewID = 0;
    TrapMsg state = TrapMsg::Idle;
    float dotTimer = 0.0f;     ///< game seconds at which the damage period ends
    float damageTimer = 0.0f;  ///< game seconds of the next hurt
    AttachedSound armLoop;
};

}  // namespace qh
