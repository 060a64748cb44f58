#pragma once

#include "engine/audio/sound.h"
#include "game/weapons/damage/damageable.h"
#include "game/weapons/throwables/thrown_blast.h"

namespace qh {

struct AnimationClip;
class Animator;

/// A stick with a fuse. Every client burns it; the owner alone times the blast and tells everyone through the server,
/// and then only the owner's copy hurts what is near, in the thrower's name. A shot sets it off at once.
class Dynamite : public Throwable, public IDamageable, public ThrownBlast {
public:
    enum class LightingMode { OnTrigger, OnThrow, OnGrab };
    enum class DynamiteMsg { ExtinguishFuse, LightFuse, Explode };

    static void Describe(Type<Dynamite>& type);

    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;
    void Launch(Ref<AttachPoint> attachPoint, float firingAngle, float gravity, Vec3 targetPos,
                bool enablePhysicsAfterThrow) override;

    bool OnDamaged(DamageParams& dmg) override;
    bool IsBreakableOrShootableType() const override { return true; }
    bool AllowDecals() const override { return false; }

    virtual void OnNetworkDynamiteMsg(int msg, int ownerViewId, float delaySecs);

    bool IsLit() const { return isLit; }
    int AttackerViewID() const { return attackerViewID; }

    float fuseLength = 3.0f;  ///< seconds; 0.95 of the fuse clip's when there is one
    std::shared_ptr<AnimationClip> fuseExplosionClip;
    LightingMode lightingMode = LightingMode::OnTrigger;
    float triggerThreshold = 0.75f;
    bool extinguishOnPickUp = true;  ///< not when it is lit by the grab
    SoundRef fuseSound, bounceSound, incomingSound;
    float minCollisionVelocity = 2.0f;  ///< metres a second

protected:
    void OnCreate() override;
    void ResetThrowable() override;
    void OnThrowerLeft() override;
    void OnCollisionEnter(const Collision& collision) override;
    virtual void OnExplode(int attackerViewId);

private:
    void OnFrame() override;

    void LightFuse(bool overrideOwner);
    void OnLightFuse(float delaySecs);
    void ExtinguishFuse();
    void OnExtinguishFuse();
    void StopSounds();
    void Explode();

    Ref<Animator> animator;
    float lastBounceSound = 0.0f;  ///< game seconds
    int attackerViewID = 0;
    bool isLit = false;
    float fuseEndsAt = 0.0f;  ///< game seconds, as this client heard it lit
    AttachedSound fuse, incoming;
};

}  // namespace qh
