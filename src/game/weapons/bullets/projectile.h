#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/component.h"
#include "game/weapons/damage/hits.h"

namespace qh {

class SphereCollider;

/// What bosses throw and fire. It moves once a frame, straight or on an arc, and sweeps its sphere along its way.
class Projectile : public Component {
public:
    enum class EState { Idle, Traveling, ImpactNextFrame };
    /// Without one, a launch deals `DefaultDamage`.
    using Record = std::optional<DamageParams>;

    static void Describe(Type<Projectile>& type);

    /// These two take a copy from the object pool and launch it; null if there is none.
    static Ref<Projectile> Launch(Ref<Object> prefab, Vec3 pos, Quat rot, Vec3 dir, float speed,
                                  const Record& dmg = {});
    static Ref<Projectile> LaunchBallistic(Ref<Object> prefab, Vec3 pos, Quat rot, Vec3 targetpos, float speed,
                                           float arcHeight, float time, const Record& dmg = {});

    /// Along `dir`; or on an arc, given a target and an arc height or a time.
    virtual void Launch(Vec3 dir, float speed, const Record& dmg = {}, std::optional<Vec3> targetpos = {},
                        float arcHeight = 0.0f, float time = 0.0f);
    /// Arrives after `time` seconds if that is positive. Otherwise a lower speed makes the arc higher.
    void LaunchBallistic(Vec3 targetpos, float speed, float arcHeight, float time, const Record& dmg = {});

    void IgnoreCollisionsWith(const Object& launcher);
    /// Switches the collider and the children.
    void SetVisible(bool visible);
    void PlayImpactEffects(bool playEffect = true, bool playSound = true);
    void StopTrailEffects();
    void StopLoopingSound();
    void DestroyProjectile();

    EState State() const { return m_State; }
    Ref<SphereCollider> GetCollider() const { return sphere; }

    /// All three lose their subscribers when the projectile is disabled. Whoever subscribes to the first deals the
    /// damage, and whoever subscribes to the second disposes of the projectile.
    Event<Projectile&> evt_OnImpact;
    Event<Projectile&> evt_OnDestroy;
    Event<Projectile&> evt_OnDisabled;

    float DefaultDamage = 25.0f;
    float DefaultSpeed = 40.0f;     ///< metres a second; this and the next two are for launchers to read
    float DefaultArcHeight = 0.0f;  ///< metres
    float DefaultTime = 0.0f;       ///< seconds
    LayerMask ImpactLayers = kDefaultImpactLayers;
    bool ImpactImmediately = true;  ///< hits at launch, and only seems to fly there; always so without a sphere
    float Lifetime = 8.0f;          ///< seconds
    float GravityScalar = 0.0f;
    float MaxDistance = 20.0f;  ///< metres
    Ref<Object> TrailEffect;
    Ref<Object> ImpactEffect;
    SoundRef ImpactSound;
    SoundRef LaunchSound;
    SoundRef LoopSound;
    SoundRef WhizBySound;
    bool UpdatePosition = true;
    bool UpdateFacing = true;

    DamageParams Damage;
    Vec3 Velocity = kZero;
    int ID = 0;  ///< the launcher's to give

protected:
    void OnCreate() override;
    void OnEnable() override { SetVisible(true); }
    void OnDisable() override;
    void OnFrame() override;

private:
    void TakeRecord(const Record& dmg);
    std::optional<Vec3> ArcVelocity(Vec3 toTarget, float speed, float arcHeight, float time) const;
    void OnLaunch();
    void Travel(float secs);
    bool CheckImpact(float secs);
    void OnImpact();
    bool HitsImmuneBoss() const;
    void OnStartWhizBy();

    EState m_State = EState::Idle;
    Ref<SphereCollider> sphere;
    float m_AllowedDistance = 0.0f;
    float m_TravelDistance = 0.0f;
    float m_TimeoutTime = 0.0f;  ///< game seconds
    Ref<Object> m_TrailEffectInstance;
    int loopEmitter = -1;
    int whizByEmitter = -1;
};

}  // namespace qh
