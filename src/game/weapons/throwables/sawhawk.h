#pragma once

#include "engine/audio/sound.h"
#include "game/weapons/damage/damageable.h"
#include "game/weapons/throwables/dynamite.h"

namespace qh {

struct AnimationClip;
class Animator;

/// A saw blade that sticks into what it hits and bursts when its fuse has burnt there, or at once on a body of its
/// trigger layers. It speaks the dynamite's messages.
class Sawhawk : public Throwable, public IDamageable, public ThrownBlast {
public:
    using LightingMode = Dynamite::LightingMode;
    using DynamiteMsg = Dynamite::DynamiteMsg;  ///< it speaks the dynamite's messages

    static void Describe(Type<Sawhawk>& type);

    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;
    void Launch(Ref<AttachPoint> attachPoint, float firingAngle, float gravity, Vec3 targetPos,
                bool enablePhysicsAfterThrow) override;

    bool OnDamaged(DamageParams& dmg) override;
    bool IsBreakableOrShootableType() const override { return true; }
    bool AllowDecals() const override { return false; }

    virtual void OnNetworkDynamiteMsg(int msg, int ownerViewId, float delaySecs);

    bool IsLit() const { return isLit; }
    bool IsExploded() const { return isExploded; }

    float fuseLength = 3.0f;
    LayerMask triggerLayerMask;  ///< a contact with these sets it off at once
    std::shared_ptr<AnimationClip> fuseExplosionClip;
    LightingMode lightingMode = LightingMode::OnTrigger;  ///< the blade lights on contact, whatever this says
    float triggerThreshold = 0.75f;
    bool extinguishOnPickUp = true;
    SoundRef fuseSound, bounceSound, incomingSound;

protected:
    void OnCreate() override;
    void ResetThrowable() override;
    void OnThrowerLeft() override;
    void OnCollisionEnter(const Collision& collision) override;
    virtual void OnExplode(int attackerViewId);

private:
    void LightFuse();
    void OnLightFuse(float delaySecs);
    void StopSounds();
    void Explode();

    Ref<Animator> animator;
    int attackerViewID = 0;
    bool isExploded = false;
    bool isLit = false;
    float fuseEndsAt = 0.0f;  ///< game seconds, as this client heard it lit
    bool thrown = false;      ///< it has left a hand or been launched since its reset
    AttachedSound fuse, incoming;
};

}  // namespace qh
