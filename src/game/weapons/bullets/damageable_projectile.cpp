/*
 * Gives a projectile health that the local player's hits wear down, and adds a variant steered
 * along a spline. The health set at creation is restored on each enable, so a pooled object starts
 * whole. At zero it plays its effects and leaves by the usual DestroyProjectile. The spline
 * variant launches as a straight shot, then hands its path to the agent and copies the agent's
 * velocity back every frame.
 */
#include "game/weapons/bullets/damageable_projectile.h"

#include "engine/base/math/random.h"
#include "game/ai/paths/spline_path.h"
#include "game/ai/paths/spline_path_agent.h"
#include "game/avatar/avatar_player.h"

namespace qh {

void DamageableProjectile::Describe(Type<DamageableProjectile>& type) {
    QH_FIELDS(type.Base<Projectile>(), Health, DamagedSound, DeathSound);
}

void DamageableProjectile::OnCreate() {
    Projectile::OnCreate();
    m_DefaultHealth = Health;
}

void DamageableProjectile::OnEnable() {
    Projectile::OnEnable();
    Health = m_DefaultHealth;
}

void DamageableProjectile::OnDisable() {
    evt_OnDamaged.Clear();
    evt_OnDead.Clear();
    Projectile::OnDisable();
}

bool DamageableProjectile::OnDamaged(DamageParams& dmg) {
    if (IsDead() || !dmg.cause || dmg.cause != AvatarPlayer::GetLocalAvatar()) return false;
    Health -= dmg.damage;
    if (IsDead()) {
        OnDead(true);
    } else {
        evt_OnDamaged.Raise(*this, dmg);
    }
    return true;
}

void DamageableProjectile::OnDead(bool notify) {
    // A caller may come here with health left; zero makes IsDead true before a subscriber runs, so
    // that no further hit counts.
    Health = 0.0f;
    if (notify) evt_OnDead.Raise(*this);
    DeathSound.PlayAt(Position());
    PlayImpactEffects();
    DestroyProjectile();
}

void SplineProjectile::Describe(Type<SplineProjectile>& type) {
    QH_FIELDS(type.Base<DamageableProjectile>(), MinControlPoints, MaxControlPoints, MinDelta, MaxDelta);
}

void SplineProjectile::OnCreate() {
    DamageableProjectile::OnCreate();
    Spline = GetComponent<SplinePath>();
    PathAgent = GetComponent<SplinePathAgent>();
}

void SplineProjectile::OnDisable() {
    DamageableProjectile::OnDisable();
    if (PathAgent) PathAgent->Reset();
}

void SplineProjectile::OnFrame() {
    // Set before the base frame, whose look ahead and facing follow Velocity.
    if (PathAgent) Velocity = PathAgent->Velocity;
    DamageableProjectile::OnFrame();
}

void SplineProjectile::Launch(Vec3 dir, float speed, const Record& dmg, std::optional<Vec3> targetpos, float, float) {
    DamageableProjectile::Launch(dir, speed, dmg);
    if (!targetpos) return;
    BuildSpline(Position(), *targetpos, MaxDistance);
    if (!PathAgent) return;
    PathAgent->SetPath(Spline);
    PathAgent->Speed = speed;
}

void SplineProjectile::BuildSpline(Vec3 start, Vec3 end, float extensionDist) {
    if (!Spline) return;
    sm_Direction = -sm_Direction;
    std::vector<Vec3> points{start};
    const int count = Random::Range(MinControlPoints, MaxControlPoints + 1);
    // Two points lie at 1/3 and 2/3 of the way, one to each side. The three flips this takes leave
    // the shared sign turned for the next projectile.
    for (int i = 1; i <= count; ++i) {
        const Vec3 aside{Random::Range(MinDelta, MaxDelta), 0.0f, Random::Range(MinDelta, MaxDelta)};
        points.push_back(Lerp(start, end, float(i) / float(count + 1)) + aside * sm_Direction);
        sm_Direction = -sm_Direction;
    }
    // Taken from the last weave, so that the extension carries straight on through the target.
    const Vec3 onwards = Normalized(end - points.back());
    points.push_back(end);
    if (extensionDist > 0.0f) points.push_back(end + onwards * extensionDist);
    Spline->SetControlPoints(points);
}

}  // namespace qh
