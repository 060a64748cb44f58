#pragma once

#include "engine/audio/sound.h"
#include "game/core/entity_manager.h"
#include "game/weapons/damage/damageable.h"
#include "game/weapons/throwables/thrown_blast.h"

namespace qh {

class Animator;
class ParticleSystem;

/// An axe that bursts on the first thing it strikes. Once a throw, its owner picks a target in a cone ahead of the
/// flight and steers the axe at that target's head.
class Tomahawk : public Throwable, public IDamageable, public ThrownBlast {
public:
    enum class TomahawkMsg { Explode };

    static void Describe(Type<Tomahawk>& type);

    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;

    bool OnDamaged(DamageParams& dmg) override;
    bool IsBreakableOrShootableType() const override { return true; }
    bool AllowDecals() const override { return false; }

    virtual void OnNetworkTomahawkMsg(int msg, int ownerViewId, float delaySecs);

    /// The candidate nearest to the line from the axe to `dest`, within `coneAngle` degrees of it either way.
    template <class T>
    Ref<T> FindSeekTarget(Vec3 dest, float coneAngle, const std::function<bool(T&)>& filter = {}) const;

    Ref<Object> SeekTarget() const { return seekTargetAimingTransform; }
    bool IsExploded() const { return isExploded; }

    float seekDetectionAngle = 70.0f;  ///< degrees, the cone's full opening
    float seekForce = 7.0f;
    Ref<Object> tracerFX;
    SoundRef fuseSound, bounceSound, launchSound, incomingSound;
    float minCollisionVelocity = 2.0f;

protected:
    void OnCreate() override;
    void ResetThrowable() override;
    void OnPhysicsStep() override;
    void OnCollisionEnter(const Collision& collision) override;
    virtual void OnExplode(int attackerViewId);

private:
    void OnFrame() override;

    void ChooseSeekTarget();
    void EmitTrail(bool emit);
    void StopSounds();
    void Explode();

    Ref<Animator> animator;
    Ref<ParticleSystem> tracerParticle;
    Ref<Object> seekTargetAimingTransform;
    bool bSeekTargetChecked = false;
    bool isExploded = false;
    float lastBounceSound = 0.0f;
    int attackerViewID = 0;
    AttachedSound fuse, launch, incoming;
};

template <class T>
Ref<T> Tomahawk::FindSeekTarget(Vec3 dest, float coneAngle, const std::function<bool(T&)>& filter) const {
    const float half = coneAngle * 0.5f * kDegToRad;
    const Vec3 from = Position();
    const Vec3 dir = Normalized(dest - from);
    Ref<T> best;
    float bestSqrDistance = kInfinity;
    for (const Ref<T>& candidate : EntityManager<T>::GetEntries()) {
        if (!candidate || (filter && !filter(*candidate))) continue;
        const float cosine = std::abs(Dot(dir, Normalized(candidate->Position() - from)));
        if (std::acos(std::min(cosine, 1.0f)) > half) continue;
        Vec3 closest;
        GameUtils::GetClosestPointOnLineSegment(candidate->Position(), from, dest, closest);
        const float sqrDistance = SqrDistance(candidate->Position(), closest);
        if (sqrDistance < bestSqrDistance) {
            best = candidate;
            bestSqrDistance = sqrDistance;
        }
    }
    return best;
}

}  // namespace qh
