/*
 * Carries a pooled projectile from launch through travel in each frame to impact and release. With
 * ImpactImmediately the whole path is cast at launch and the damage lands then, while the object
 * flies on for show; otherwise each frame casts its own stretch and strikes one frame later.
 * m_State guards the order: a launch is accepted only from Idle, and OnDisable brings it back
 * there. Subscribers to evt_OnImpact or evt_OnDestroy take over the delivery of damage or the
 * release to the pool.
 */
#include "game/weapons/bullets/projectile.h"

#include "engine/physics/collider.h"
#include "game/bosses/boss_behavior.h"
#include "game/core/pools/object_pool.h"
#include "game/presentation/effects/fx_manager.h"

namespace qh {
namespace {

constexpr float kTrailFadeSecs = 5.0f;

}  // namespace

void Projectile::Describe(Type<Projectile>& type) {
    QH_FIELDS(type, DefaultDamage, DefaultSpeed, DefaultArcHeight, DefaultTime, ImpactLayers, ImpactImmediately,
              Lifetime, GravityScalar, MaxDistance, TrailEffect, ImpactEffect, ImpactSound, LaunchSound, LoopSound,
              WhizBySound, UpdatePosition, UpdateFacing);
}

void Projectile::OnCreate() {
    sphere = GetComponent<SphereCollider>();
    // Without a sphere there is no volume to sweep, so a single ray at launch settles the hit.
    if (!sphere) ImpactImmediately = true;
}

void Projectile::OnDisable() {
    m_State = EState::Idle;
    Velocity = kZero;
    m_TravelDistance = 0.0f;
    CancelCalls(&Projectile::OnStartWhizBy);
    // Raised before the events are cleared. Subscriptions last for one flight, so a reused object
    // does not call earlier subscribers.
    evt_OnDisabled.Raise(*this);
    for (auto* event : {&evt_OnImpact, &evt_OnDestroy, &evt_OnDisabled}) event->Clear();
}

Ref<Projectile> Projectile::Launch(Ref<Object> prefab, Vec3 pos, Quat rot, Vec3 dir, float speed, const Record& dmg) {
    const Ref<Projectile> projectile = ObjectPool::Instantiate<Projectile>(prefab, pos, rot);
    // A refused launch, such as one with speed 0, still gives the caller the idle projectile.
    if (projectile) projectile->Launch(dir, speed, dmg);
    return projectile;
}

Ref<Projectile> Projectile::LaunchBallistic(Ref<Object> prefab, Vec3 pos, Quat rot, Vec3 targetpos, float speed,
                                            float arcHeight, float time, const Record& dmg) {
    const Ref<Projectile> projectile = ObjectPool::Instantiate<Projectile>(prefab, pos, rot);
    if (projectile) projectile->LaunchBallistic(targetpos, speed, arcHeight, time, dmg);
    return projectile;
}

void Projectile::Launch(Vec3 dir, float speed, const Record& dmg, std::optional<Vec3> targetpos, float arcHeight,
                        float time) {
    if (targetpos && (arcHeight > 0.0f || time > 0.0f)) return LaunchBallistic(*targetpos, speed, arcHeight, time, dmg);
    if (m_State != EState::Idle) {
        return Log::Warning("[Projectile] '{}' is trying to launch again after already launching!", Name());
    }
    if (speed <= 0.0f) return Log::Error("[Projectile] '{}' is trying to launch without any speed!", Name());

    // Comes before the near-miss reckoning, which reads Damage.
    TakeRecord(dmg);
    Velocity = dir * speed;
    if (const auto secs = WhizBySound ? Hits::SecsToNearMiss(Damage, dir, speed) : std::nullopt) {
        CallAfter(*secs, &Projectile::OnStartWhizBy);
    }
    OnLaunch();
}

void Projectile::LaunchBallistic(Vec3 targetpos, float speed, float arcHeight, float time, const Record& dmg) {
    if (m_State != EState::Idle) {
        return Log::Warning("Projectile '{}' is trying to launch again after already launching!", Name());
    }
    if (speed <= 0.0f && time <= 0.0f) {
        return Log::Error("[Projectile] '{}' is trying to launch without any speed or time!", Name());
    }
    const Vec3 toTarget = targetpos - Position();
    const std::optional<Vec3> velocity = ArcVelocity(toTarget, speed, arcHeight, time);
    // No target is passed on, so the call cannot come back here.
    if (!velocity) return Launch(Normalized(toTarget), speed, dmg);
    TakeRecord(dmg);
    Velocity = *velocity;
    OnLaunch();
}

std::optional<Vec3> Projectile::ArcVelocity(Vec3 toTarget, float speed, float arcHeight, float time) const {
    const float gravity = -Physics::kGravity.y * GravityScalar;
    // With gravity 10, a level target 20 m away and 2 s this gives 10 m/s forward and 10 up; 10 *
    // 2 - 5 * 4 = 0 brings it back to its starting height.
    if (time > 0.0f) return toTarget / time + kUp * (0.5f * gravity * time);
    if (arcHeight <= 0.0f) {
        Log::Warning(
            "[Projectile] '{}' is trying to launch as ballistic without an arc height or time; Launching as standard "
            "projectile!",
            Name());
        return std::nullopt;
    }
    const float pull = gravity * Length(toTarget) / speed;
    // Without gravity or distance there is no flight time to divide by below.
    if (pull <= 0.0f) {
        Log::Warning("[Projectile] '{}' has no gravity or no distance for an arc; Launching as standard projectile!",
                     Name());
        return std::nullopt;
    }
    // Measured from the higher of the two ends, which keeps both roots real: for a target 3 m up
    // and an arc of 2 m the heights are 5 and 2, for one 3 m down they are 2 and 5.
    const float height = std::max(toTarget.y, 0.0f) + arcHeight;
    const float rising = std::sqrt(height * pull);
    const float falling = std::sqrt((height - toTarget.y) * pull);
    // With gravity 10, a level target 40 m away, speed 20 and an arc of 5 m, pull is 20, both
    // roots are 10 and the flight takes 2 s: 20 m/s forward and 10 up.
    return Flattened(toTarget) / ((rising + falling) / gravity) + kUp * rising;
}

void Projectile::TakeRecord(const Record& dmg) {
    Damage = dmg.value_or(DamageParams());
    if (dmg) return;
    Damage.damage = DefaultDamage;
    Damage.type = EDamageType::Ranged;
}

void Projectile::OnLaunch() {
    m_State = EState::Traveling;
    LaunchSound.PlayAt(Position());
    loopEmitter = LoopSound.PlayAt(Position());
    Sounds::Attach(loopEmitter, GetObject());
    StopTrailEffects();  // left over, if the last flight was cut short
    m_TrailEffectInstance = FXManager::StartFX(TrailEffect, Position(), Rotation(), GetObject(), -1.0f);
    m_TimeoutTime = Time::Now() + Lifetime;
    // Reset before CheckImpact, which shortens it to the hit distance for an immediate hit.
    m_AllowedDistance = MaxDistance;
    if (ImpactImmediately && CheckImpact(Time::Delta())) OnImpact();
}

void Projectile::OnFrame() {
    if (m_State == EState::Traveling) {
        Travel(Time::Delta());
    } else if (m_State == EState::ImpactNextFrame) {
        OnImpact();
    }
}

void Projectile::Travel(float secs) {
    Velocity += Physics::kGravity * secs * GravityScalar;
    // The rest of this frame's move still runs; OnImpact follows in the next frame.
    if (!ImpactImmediately && CheckImpact(secs)) m_State = EState::ImpactNextFrame;

    const Vec3 step = Velocity * secs;
    if (UpdatePosition) GetObject().SetPosition(Position() + step);
    if (UpdateFacing && !Approximately(step, kZero)) GetObject().SetRotation(LookRotation(step));
    // Counted even when UpdatePosition is off, so the distance limit still ends the flight.
    m_TravelDistance += Length(step);
    const bool timedOut = m_TimeoutTime > 0.0f && Time::Now() > m_TimeoutTime;
    if (timedOut || m_TravelDistance >= m_AllowedDistance) DestroyProjectile();
}

bool Projectile::CheckImpact(float secs) {
    const Ray ray(Position() + (sphere ? sphere->Center() : kZero), Velocity);
    // At 30 m/s a frame of 0.02 s looks 0.6 m ahead.
    const float reach = ImpactImmediately ? MaxDistance : Length(Velocity) * secs;
    const auto hit = sphere ? Physics::SphereCast(ray, sphere->Radius(), reach, ImpactLayers, Triggers::Ignore)
                            : Physics::Raycast(ray, reach, ImpactLayers, Triggers::Ignore);
    if (!hit) return false;
    if (ImpactImmediately) {
        m_AllowedDistance = hit->distance;
    } else {
        Velocity = ray.direction * hit->distance;
    }
    Damage.SetHit(*hit);
    return true;
}

void Projectile::OnImpact() {
    Hits::StrikeCollider(Damage);
    if (HitsImmuneBoss()) {
        StopTrailEffects();
    } else {
        PlayImpactEffects();
        Hits::ShowImpact(Damage, Forward(), false);
    }
    if (evt_OnImpact.HasSubscribers()) {
        evt_OnImpact.Raise(*this);
    } else {
        // A fault in the receiver must not leave this to strike again in the next frame.
        Guarded(this, [this] { Hits::Deliver(Damage); });
    }
    // An immediate hit is dealt at launch, so the object lives on until Travel has covered
    // m_AllowedDistance.
    if (!ImpactImmediately) DestroyProjectile();
}

bool Projectile::HitsImmuneBoss() const {
    if (!Damage.hitCollider) return false;
    // The boss is sought on the root, as the hit collider may sit on a part of its body.
    const Ref<BossBehavior> boss = Damage.hitCollider->GetObject().Root().GetComponent<BossBehavior>();
    return boss && !boss->CanDamage(DamageParams());
}

void Projectile::PlayImpactEffects(bool playEffect, bool playSound) {
    if (playEffect) FXManager::StartFX(ImpactEffect, Position(), kIdentity);
    if (playSound) ImpactSound.PlayAt(Position());
    StopTrailEffects();
}

void Projectile::StopTrailEffects() {
    const Ref<Object> instance = std::exchange(m_TrailEffectInstance, nullptr);
    // An effect that now hangs elsewhere is left alone. One still attached is detached, so that it
    // can fade after the projectile is gone.
    if (!instance || instance->Parent() != &GetObject()) return;
    instance->SetParent(nullptr);
    FXManager::FadeOutFX(instance, kTrailFadeSecs);
}

void Projectile::StopLoopingSound() {
    Sounds::Detach(loopEmitter);
    Sounds::FadeOut(std::exchange(loopEmitter, -1), SoundRef::kFadeOutSecs);
}

void Projectile::DestroyProjectile() {
    CancelCalls(&Projectile::OnStartWhizBy);
    Sounds::Detach(std::exchange(whizByEmitter, -1));
    StopLoopingSound();
    StopTrailEffects();
    // With a subscriber the object is not released here: that becomes the subscriber's task.
    if (evt_OnDestroy.HasSubscribers()) {
        evt_OnDestroy.Raise(*this);
    } else {
        ObjectPool::Release(GetObject());
    }
}

void Projectile::OnStartWhizBy() {
    whizByEmitter = WhizBySound.PlayAt(Position());
    Sounds::Attach(whizByEmitter, GetObject());
}

void Projectile::IgnoreCollisionsWith(const Object& launcher) {
    if (!sphere) return;
    // Inactive colliders are included, as they may be switched on during the flight.
    for (const Ref<Collider>& other : launcher.GetComponentsInChildren<Collider>(Inactive::Include)) {
        Physics::IgnoreCollision(*sphere, *other);
    }
}

void Projectile::SetVisible(bool visible) {
    if (sphere) sphere->SetEnabled(visible);
    // The projectile's own object stays active, so that it keeps travelling while hidden.
    for (Object& child : GetObject().Children()) child.SetActive(visible);
}

}  // namespace qh
