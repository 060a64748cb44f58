#pragma once

#include "game/weapons/bullets/projectile.h"
#include "game/weapons/damage/damageable.h"

namespace qh {

class SplinePath;
class SplinePathAgent;

/// A projectile that can be shot down. Each client counts only its own player's shots; the launcher tells the others.
class DamageableProjectile : public Projectile, public IDamageable {
public:
    static void Describe(Type<DamageableProjectile>& type);

    bool OnDamaged(DamageParams& dmg) override;
    bool IsBreakableOrShootableType() const override { return false; }
    bool AllowDecals() const override { return false; }

    bool IsDead() const { return Health <= 0.0f; }
    void OnDead(bool notify = false);

    /// For a hit that it survives. Both lose their subscribers when the projectile is disabled.
    Event<DamageableProjectile&, DamageParams&> evt_OnDamaged;
    Event<DamageableProjectile&> evt_OnDead;

    float Health = 1.0f;
    SoundRef DamagedSound;
    SoundRef DeathSound;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float m_DefaultHealth = 0.0f;
};

/// Weaves from side to side on its way to the target, moved by the path agent on its object.
class SplineProjectile : public DamageableProjectile {
public:
    static void Describe(Type<SplineProjectile>& type);

    void Launch(Vec3 dir, float speed, const Record& dmg = {}, std::optional<Vec3> targetpos = {},
                float arcHeight = 0.0f, float time = 0.0f) override;
    /// The path runs on past `end` by `extensionDist` metres.
    void BuildSpline(Vec3 start, Vec3 end, float extensionDist = 0.0f);

    int MinControlPoints = 2;
    int MaxControlPoints = 2;
    float MinDelta = 1.0f;  ///< metres aside
    float MaxDelta = 3.0f;

    Ref<SplinePath> Spline;
    Ref<SplinePathAgent> PathAgent;

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    /// Shared, so that one projectile after another starts to the other side.
    static inline Vec3 sm_Direction{1.0f, 1.0f, -1.0f};
};

}  // namespace qh
