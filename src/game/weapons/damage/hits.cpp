/*
 * Carries out a hit once its record is filled in: it pushes what was struck, tells the receiver
 * and shows the effect. StrikeCollider has to come before Deliver if the receiver is to see
 * headShot. Splash instead calls each victim itself and reuses the one record, so afterwards its
 * collider and direction are those of the last victim.
 */
#include "game/weapons/damage/hits.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/presentation/effects/fx_manager.h"

namespace qh::Hits {
namespace {

constexpr float kShoveNewtons = 30.0f;
constexpr size_t kMostBlastColliders = 50;
constexpr float kWhizByLeadMetres = 0.5f;

}  // namespace

void StrikeCollider(DamageParams& hit) {
    if (!hit.hitCollider) return;
    if (hit.hitCollider->GetObject().Tag() == "Head") hit.headShot = true;
    const Ref<RigidBody> body = hit.hitCollider->AttachedBody();
    if (body && !body->IsKinematic()) body->AddForceAtPosition(hit.bulletVector * kShoveNewtons, hit.hitPoint);
}

void Deliver(DamageParams& hit) {
    const Ref<AvatarPlayer> shooter = hit.cause.As<AvatarPlayer>();
    if (!hit.target) {
        if (shooter) shooter->OnBulletMissed();
        return;
    }
    // Asked first, because OnDamaged may change the record or do away with the target.
    const bool addsToStreak = hit.target->IsBreakableOrShootableType();
    hit.target->OnDamaged(hit);
    if (shooter && addsToStreak) shooter->OnBulletHit();
}

void ShowImpact(const DamageParams& hit, Vec3 direction, bool showDecal) {
    const Quat rotation = FromToRotation(kUp, -hit.hitNormal);
    if (hit.surfType == SurfaceType::Invulnerable) {
        FXManager::StartInvulnerableImpactFX(hit.target.As<IInvulnerable>(), hit.target.As<Damageable>(), showDecal,
                                             hit.hitPoint, hit.hitNormal, direction, rotation);
        return;
    }
    const Ref<Object> struck = hit.hitCollider ? &hit.hitCollider->GetObject() : nullptr;
    FXManager::StartImpactFX(hit.surfType, showDecal, hit.hitPoint, hit.hitNormal, direction, rotation, nullptr,
                             struck);
}

bool Splash(DamageParams& hit, const Blast& blast) {
    // On the stack, since a victim may explode in turn.
    std::array<Ref<Collider>, kMostBlastColliders> buffer;
    std::array<Ref<Damageable>, kMostBlastColliders> victims;
    auto victimsEnd = victims.begin();

    const float fullDamage = hit.damage;
    const auto touched = Physics::OverlapSphere(blast.center, blast.radius, buffer, blast.layers, blast.triggers);
    for (const Ref<Collider> collider : touched) {
        const Ref<Damageable> victim = collider ? collider->GetComponentInParent<Damageable>() : nullptr;
        // A victim with several colliders is hit once, through the first one found that is not
        // spared. With at most one victim for each collider, the array cannot overflow.
        if (!victim || std::find(victims.begin(), victimsEnd, victim) != victimsEnd) continue;
        if (blast.spare && blast.spare(*victim)) continue;
        *victimsEnd++ = victim;

        const Vec3 offset = (blast.fromCollider ? collider->Position() : victim->Position()) - blast.center;
        // Goes from 0 at the rim to 1 at the center by squared distance: 2 m out in a 4 m radius
        // gives 1 - 4 / 16 = 0.75.
        const float closeness = InverseLerp(Square(blast.radius), 0.0f, SqrLength(offset));
        // Starts from fullDamage each time, as the last receiver may have changed the record.
        // Rounding up makes 37.5 into 38, so a share above 0 costs at least 1.
        hit.damage = std::ceil(fullDamage * blast.falloff.Evaluate(closeness));
        hit.hitCollider = collider;
        hit.bulletVector = Normalized(offset);
        hit.explosionRadius = blast.radius;
        hit.explosionForce = blast.force;
        hit.type = EDamageType::Explosive;
        // A fault in one victim must neither spare the others nor keep the bullet from its pool.
        Guarded(victim, [&] { victim->OnDamaged(hit); });
    }
    hit.damage = fullDamage;
    // Also true if everything touched was spared or is no Damageable.
    return !touched.empty();
}

std::optional<float> SecsToNearMiss(const DamageParams& shot, Vec3 direction, float speed) {
    const Ref<AvatarBase> passed = GameMode::GetNearMissTarget(shot.cause, direction);
    if (!passed || speed <= 0.0f) return std::nullopt;
    // At 20.5 m and 40 m a second this is 20 / 40 = 0.5 seconds; closer than the lead it is
    // negative.
    return (Distance(shot.launchPoint, passed->Position()) - kWhizByLeadMetres) / speed;
}

}  // namespace qh::Hits
