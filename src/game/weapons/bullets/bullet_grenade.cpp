/*
 * Moves an explosive through two phases: a scripted flight, then free rolling under the physics
 * engine. In flight the collider is a trigger, the body is kinematic and the ray ahead looks for
 * hits; a damageable one explodes at once, anything else turns the state to Bouncing a step later.
 * From then on the base class no longer steps it, and the fuse decides, which a living figure
 * nearby can shorten. Explosions go through OnExplode, which reports hit or miss to the shooter.
 */
#include "game/weapons/bullets/bullet_grenade.h"

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "game/ai/monsters/monster_base.h"
#include "game/avatar/avatar_base.h"
#include "game/match/game_mode.h"

namespace qh {
namespace {

constexpr LayerMask kLivingLayers{Layer::Flesh, Layer::AvatarClip, Layer::Character};
constexpr float kSecsBetweenBounceSounds = 0.25f;
constexpr float kLoudestBounceSpeed = 15.0f;
constexpr float kSilentBounceShare = 0.25f;

template <class List>
bool AnyAliveWithin(const List& candidates, Vec3 point, float radius) {
    return std::ranges::any_of(candidates.Items(), [&](const auto& candidate) {
        return candidate && !candidate->IsDead() && SqrDistance(candidate->Position(), point) <= Square(radius);
    });
}

}  // namespace

void BulletGrenade::Describe(Type<BulletGrenade>& type) {
    QH_FIELDS(type.Base<ExplosiveBullet>(), bounceSound, minCollisionVelocity, proximityRadius,
              proximityExplosionSeconds, velocityScalar, explodeAfterImpactSecs);
}

void BulletGrenade::OnCreate() {
    ExplosiveBullet::OnCreate();
    explodeAfterImpactSecs = std::max(explodeAfterImpactSecs, proximityExplosionSeconds);
    bulletCollider = GetComponentInChildren<Collider>();
    rb = GetComponent<RigidBody>();
}

void BulletGrenade::OnEnable() {
    ExplosiveBullet::OnEnable();
    SetLoose(false);
}

void BulletGrenade::SetLoose(bool loose) {
    bulletCollider->SetTrigger(!loose);
    rb->SetKinematic(!loose);
    rb->continuous = loose;
}

void BulletGrenade::Launch(const DamageParams& shot) {
    ExplosiveBullet::Launch(shot);
    // Needed when the launch itself found a wall: the next step then bounces before Advance has
    // ever set a velocity.
    velocity = targetDir * currentSpeed;
}

void BulletGrenade::OnPhysicsStep() {
    if (state == BulletState::Bouncing) return UpdateProximity();
    ExplosiveBullet::OnPhysicsStep();
}

void BulletGrenade::Advance() {
    ExplosiveBullet::Advance();
    if (state == BulletState::ImpactNextFrame && damageParams->target) OnExplode();
}

void BulletGrenade::OnBulletImpact() {
    // Only a target that was found at launch gets this far.
    if (damageParams->target) {
        GetObject().SetPosition(damageParams->hitPoint);
        return OnExplode();
    }
    FadeFlightSound();
    state = BulletState::Bouncing;
    SetLoose(true);
    // Only after SetLoose, since a kinematic body does not move by its velocity.
    rb->SetVelocity(velocity * velocityScalar);
    explosionTimer = Time::Now() + explodeAfterImpactSecs;
}

void BulletGrenade::UpdateProximity() {
    if (Time::Now() >= explosionTimer) return OnExplode();
    const float soonest = Time::Now() + proximityExplosionSeconds;
    // With the fuse set for 13.0 and someone near at 11.0 it drops to 11.5; a step later 11.52 is
    // no longer sooner, so staying near does not put the explosion off.
    if (soonest < explosionTimer && IsAnyoneNear()) explosionTimer = soonest;
}

bool BulletGrenade::IsAnyoneNear() const {
    const Ref<GameMode> mode = GameMode::Get();
    return AnyAliveWithin(mode ? mode->ReadyPlayers() : AvatarBase::allAvatars, Position(), proximityRadius) ||
           AnyAliveWithin(MonsterBase::ActiveMonsters, Position(), proximityRadius);
}

void BulletGrenade::OnCollisionEnter(const Collision& collision) {
    if (!GetObject().IsActive()) return;
    if (state == BulletState::Bouncing) {
        PlayBounceSound(Length(collision.relativeVelocity));
    } else if (state == BulletState::Flying && kLivingLayers.Has(collision.collider->GetObject().GetLayer())) {
        OnExplode();
    }
}

void BulletGrenade::PlayBounceSound(float speed) {
    if (speed <= minCollisionVelocity || Time::Now() - lastBounceSound <= kSecsBetweenBounceSounds) return;
    // With a set volume of 1, a bounce at 9 m/s has a share of 0.6 and plays at (0.6 - 0.25) /
    // 0.75, about 0.47; 3.75 m/s gives 0.
    const float volume = InverseLerp(kSilentBounceShare, bounceSound.Volume(), speed / kLoudestBounceSpeed);
    bounceSound.PlayAt(Position(), {.volume = volume});
    lastBounceSound = Time::Now();
}

void BulletGrenade::OnExplode() {
    // Explode empties the record, so a second call for the same flight stops here, and the shooter
    // has to be read beforehand.
    if (!damageParams) return;
    const Ref<AvatarBase> shooter = damageParams->cause.As<AvatarBase>();
    const bool touched = Explode(Position(), kUp);
    if (shooter) touched ? shooter->OnBulletHit() : shooter->OnBulletMissed();
}

void BulletGhostSkull::Describe(Type<BulletGhostSkull>& type) {
    QH_FIELDS(type.Base<BulletGrenade>(), armingTime);
}

void BulletGhostSkull::OnEnable() {
    BulletGrenade::OnEnable();
    initTime = Time::Now();
}

// Replaces the base handler: contacts before the arming time do nothing, later ones explode on any
// layer. A target found by the ray ahead does not wait for the arming time.
void BulletGhostSkull::OnCollisionEnter(const Collision&) {
    if (GetObject().IsActive() && Time::Now() >= initTime + armingTime) OnExplode();
}

}  // namespace qh
