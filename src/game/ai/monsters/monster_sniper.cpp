/*
 * Runs a sniper's cycle of hiding, locking on, firing and hiding again. On the owner, CheckCover
 * times the cover and starts attacks, while UpdateAiming sweeps the solver target onto the avatar
 * and OnLockedOn then raises readyToFire. OnAttack leads to a flag that the next late frame turns
 * into a shot, and the higher shotsFired makes UpdateAiming start another sweep. Other clients
 * take cover, weight and target from OnStream and ease towards them. OnLateFrame solves the arm,
 * fires and then fits the laser, in that order, so that shot and beam use the solved muzzle.
 */
#include "game/ai/monsters/monster_sniper.h"

#include "engine/animation/animator.h"
#include "engine/animation/ik/aim_ik.h"
#include "engine/base/math/random.h"
#include "engine/net/network.h"
#include "engine/physics/physics.h"
#include "engine/render/components/renderer.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_base.h"
#include "game/core/pools/object_pool.h"
#include "game/weapons/bullets/bullet.h"

namespace qh {
namespace {

const Vec3 kDefaultAimTargetOffset{0.0f, -0.3f, 0.0f};

}  // namespace

void MonsterSniper::Describe(Type<MonsterSniper>& type) {
    QH_FIELDS(type.Base<MonsterBase>(), bulletPrefab, timeInCoverSecs, laserSight, raycastLayers, lockOnSecs, shotCount,
              shotSpread, aimTargetOffset, aimingAdjustDirection, laserScalar, targetLockScalar, accuracyCurve,
              playTargetLockSound, targetLockSound);
    type.Remote("OnLaunchProjectile", &MonsterSniper::OnLaunchProjectile, Sender::Owner);
}

MonsterSniper::MonsterSniper() = default;
MonsterSniper::~MonsterSniper() = default;

void MonsterSniper::OnCreate() {
    MonsterBase::OnCreate();
    aimIK = GetComponentInChildren<AimIK>(Inactive::Include);
    if (!aimIK) return;
    // The sniper steps the solver itself, after the animation has posed the arm.
    aimIK->weight = 0.0f;
    aimIK->SetEnabled(false);
}

void MonsterSniper::ResetMonster() {
    MonsterBase::ResetMonster();
    if (animator) animator->SetBool(AnimParam::InCover, true);
    CancelAimSweep();
    targetIKWeight = 0.0f;
    aimIKWeight = 0.0f;
    if (aimIK) aimIK->weight = 0.0f;
    outOfCoverTime = -1.0f;
    shotsFired = 0;
    inCover = true;
    readyToFire = false;
    queueCover = false;
    launchProjectile = false;
    lastShotIndex = -1;
    StopTargetLockSound();
    if (laserSight) {
        laserSight->SetEnabled(false);
        laserSight->GetObject().SetLocalScale(defaultLaserScale);
        muzzle = &laserSight->GetObject();
    } else {
        Log::Error("[MonsterSniper] Missing laserSight reference!");
    }
    aimTargetOffset = kDefaultAimTargetOffset;
}

void MonsterSniper::OnInitSpawn(SpawnedFrom from, SpawnAnim spawnAnim, float delaySecs, bool /*dissolveIn*/,
                                bool enableStumbling, bool enableLimitedDamage) {
    inCover = spawnAnim == SpawnAnim::SpawnDefault;
    MonsterBase::OnInitSpawn(from, spawnAnim, delaySecs, false, enableStumbling, enableLimitedDamage);
    // The base has just stored its arguments in these flags, so clearing them must follow its
    // call; a sniper gets neither, whatever the spawn point allows.
    allowStumbling = false;
    allowLimitedDamage = false;
    if (inCover) {
        // The first stay is a tenth of the normal draw: 3 to 6 seconds become 0.3 to 0.6.
        outOfCoverTime = Time::Now() + Random::Range(timeInCoverSecs.x, timeInCoverSecs.y) * 0.1f;
    } else {
        // A sniper that arrives in the open goes into cover at the next CheckCover that its state
        // lets through, without firing first.
        queueCover = true;
    }
    defaultSniperTargetPos = GetObject().TransformPoint(Vec3(0.0f, 0.0f, 10.0f)) + aimTargetOffset;
}

// The burst, on the owner.

void MonsterSniper::CheckCover() {
    if (!currentState || !currentState->checkCover) return;
    if (inCover) {
        // Drawn once for each stay, since the time is negative only until then.
        if (outOfCoverTime < 0.0f) outOfCoverTime = Time::Now() + Random::Range(timeInCoverSecs.x, timeInCoverSecs.y);
        if (Time::Now() < outOfCoverTime) return;
        inCover = false;
        shotsFired = 0;
        readyToFire = false;
        lastShotIndex = -1;
        cachedAimingPosition = kZero;
        SetFirstShotAiming();
        return;
    }
    if (queueCover || shotsFired >= shotCount) {
        shotsFired = 0;
        targetIKWeight = 0.0f;
        readyToFire = false;
        queueCover = false;
        inCover = true;
        outOfCoverTime = -1.0f;
        lastShotIndex = -1;
        return;
    }
    // One lock-on gives one attack: the flag is cleared below and rises again after the next
    // sweep.
    if (readyToFire && currentState->canAttack && TargetIsAlive()) {
        SetState(State::RangedAttack, State::Null, 0);
        cachedAimingPosition = kZero;
        readyToFire = false;
    }
}

Vec3 MonsterSniper::AimPointAt(Vec3 spread) const {
    const Ref<Object> lookAt = targetAvatar ? targetAvatar->GetLookAtTransform() : nullptr;
    const Vec3 point = lookAt ? lookAt->TransformPoint(spread) : TargetPosition() + spread;
    return point + aimTargetOffset;
}

Vec3 MonsterSniper::SolverTarget() const {
    return aimIK ? aimIK->targetPosition : kZero;
}

void MonsterSniper::SetSolverTarget(Vec3 position) {
    if (aimIK) aimIK->targetPosition = position;
}

void MonsterSniper::SetFirstShotAiming() {
    if (!targetAvatar || shotCount < 1) return;
    const float t = shotCount == 1 ? 1.0f : float(shotsFired) / float(shotCount - 1);
    // The cap of 0.99 keeps at least 1% of the drawn spread. With the default curve, a modifier of
    // 1 and three shots, t is 0 and the spread stays whole. A single shot takes t as 1, which also
    // avoids 0/0, and keeps just that 1%.
    const float accuracy = Clamp(accuracyCurve.Evaluate(t) * modifiers.accuracyModifier, 0.0f, 0.99f);
    const Vec2 spread = Random::InsideUnitCircle() * Random::Range(shotSpread.x, shotSpread.y) * (1.0f - accuracy);
    // Nearly all the error is sideways; the vertical part is cut to a hundredth.
    cachedShotSpread = Vec3(spread.x, spread.y * 0.01f, 0.0f);
    // The laser starts with 2.5 times the first shot's spread, so the sweep has a way to go. A
    // single shot starts from the point ahead of the spawn pose.
    SetSolverTarget(shotCount == 1 ? defaultSniperTargetPos : AimPointAt(cachedShotSpread * 2.5f));
    StartRoutine(DelayedAimStart());
}

// Waits until the arm is fully raised before it turns aiming on. UpdateAnimator moves the weight
// at 2 per second, so a rise from 0 takes about half a second.
Routine MonsterSniper::DelayedAimStart() {
    targetIKWeight = 1.0f;
    while (aimIK && aimIK->weight < 1.0f) co_await NextFrame();
    EnableAiming(true);
}

// Every client.

void MonsterSniper::OnFrame() {
    MonsterBase::OnFrame();
    // Give the arm back to the animation before it poses it again.
    if (!inCover && aimIK && aimIK->weight > 0.0f) aimIK->Restore();
}

void MonsterSniper::UpdateAnimator() {
    if ((modelRenderer && !modelRenderer->IsEnabled()) || !GetObject().IsActive()) return;
    if (!animator || !animator->GetObject().IsActive()) return;
    animator->SetBool(AnimParam::InCover, inCover);
    if (!aimIK) return;
    aimIKWeight = MoveTowards(aimIKWeight, targetIKWeight, 2.0f * Time::Delta());
    // Smoothstep eases both ends of the move: 0.25 becomes 0.156, and 1 stays exactly 1, which
    // DelayedAimStart waits for.
    aimIK->weight = aimIKWeight * aimIKWeight * (3.0f - 2.0f * aimIKWeight);
}

void MonsterSniper::OnLateFrame() {
    if (CurrentStateId() == State::Dying) return;
    if (!IsMine() && receivedData) {
        // Covers half the gap per frame at 60 frames a second, and all of it at 30 or fewer.
        const float factor = Clamp01(30.0f * Time::Delta());
        targetIKWeight = Lerp(targetIKWeight, desiredTargetIKWeight, factor);
        SetSolverTarget(Lerp(SolverTarget(), desiredIKPosition, factor));
        UpdateAnimator();
    }
    if (!inCover) {
        UpdateAiming();
    } else if (aimTracking) {
        // Otherwise the tween would go on moving the target, and the lock-on timer would still
        // raise readyToFire in cover.
        CancelAimSweep();
    }
    if (launchProjectile) FireShot();
    UpdateLaser();
}

void MonsterSniper::UpdateAiming() {
    if (!aimIK || !aimIK->aimTransform) return;
    if (IsMine() && targetAvatar) {
        bool sweep = false;
        Vec3 aimPoint;
        int shotIndex = 0;
        // The first sweep of a burst uses the drawn spread as it is. Later ones start when
        // FireShot has raised shotsFired past lastShotIndex, and shrink it first: with a scalar of
        // 0.5, a spread of 2 gives 2, 1 and 0.5.
        if (shotsFired == 0 && lastShotIndex == -1) {
            aimPoint = AimPointAt(cachedShotSpread);
            sweep = true;
        } else if (shotsFired != lastShotIndex) {
            cachedShotSpread *= targetLockScalar;
            aimPoint = AimPointAt(cachedShotSpread);
            shotIndex = shotsFired;
            sweep = true;
        }
        if (sweep) {
            lastShotIndex = shotIndex;
            // The point is fixed when the sweep starts, so an avatar that moves during the lock is
            // not followed.
            cachedAimingPosition = aimPoint;
            readyToFire = false;
            CancelAimSweep();
            aimTracking = true;
            aimSweep = Tweens::Value(&GetObject(), SolverTarget(), aimPoint, lockOnSecs,
                                     {this, [this](Vec3 value) { OnUpdateAiming(value); }})
                           .SetEase(Ease::easeInOutQuad);
            CallAfter(lockOnSecs + 0.25f, &MonsterSniper::OnLockedOn);
        }
    } else if (IsMine() && target) {
        SetSolverTarget(target->Position());
    }
    const Vec3 turned = (animator ? animator->Rotation() : Rotation()) * aimingAdjustDirection;
    if (SqrLength(turned) > 1e-10f) {
        aimIK->axis = Normalized(aimIK->aimTransform->InverseTransformDirection(Normalized(turned)));
    }
    aimIK->Solve();
}

void MonsterSniper::OnUpdateAiming(Vec3 value) {
    if (GameManager::IsPaused()) {
        // The lock is lost; the next aim step sweeps again.
        CancelAimSweep();
        readyToFire = false;
        lastShotIndex = -1;
        return;
    }
    SetSolverTarget(value);
}

void MonsterSniper::OnLockedOn() {
    aimTracking = false;
    if (IsMine()) readyToFire = true;
}

// The tween and the OnLockedOn timer are separate, so both have to go; a leftover timer would
// report the next sweep's lock too early.
void MonsterSniper::CancelAimSweep() {
    aimSweep.Cancel();
    CancelCalls(&MonsterSniper::OnLockedOn);
    aimTracking = false;
}

void MonsterSniper::FireShot() {
    launchProjectile = false;
    StopTargetLockSound();
    // Counted even when the muzzle or the prefab is missing, so the burst still comes to its end.
    ++shotsFired;
    if (!muzzle || !bulletPrefab) return;
    const DamageParams shot(this, WeaponType::MonsterWeapon, attackDamage * modifiers.damageModifier,
                            muzzle->Position(), SolverTarget());
    if (const Ref<Bullet> bullet =
            ObjectPool::Instantiate<Bullet>(bulletPrefab, muzzle->Position(), LookRotation(muzzle->Forward(), kUp))) {
        bullet->Launch(shot);
    }
}

void MonsterSniper::UpdateLaser() {
    if (!laserSight || !laserSight->IsEnabled() || laserScalar <= 0.0f) return;
    Object& laser = laserSight->GetObject();
    const std::optional<RaycastHit> hit =
        Physics::Raycast(Ray(laser.Position(), laser.Forward()), 100.0f, raycastLayers, Triggers::Ignore);
    // A hit at 12.75 gives (12.75 - 0.1) / 1.265 = 10 units of scale; one nearer than 0.1 gives 0,
    // not a negative length. With no hit the beam spans 100 units, a scale of about 79.
    const float length = hit ? Clamp((hit->distance - 0.1f) / laserScalar, 0.0f, 100.0f) : 100.0f / laserScalar;
    laser.SetLocalScale(Vec3(defaultLaserScale.x, defaultLaserScale.y, length));
}

void MonsterSniper::OnEnableAiming(bool enable) {
    if (laserSight) {
        laserSight->GetObject().SetLocalScale(defaultLaserScale);
        laserSight->SetEnabled(enable);
    }
    if (!playTargetLockSound) return;
    if (enable) {
        targetLockSoundIdx = targetLockSound.PlayAt(muzzle ? muzzle->Position() : Position());
    } else {
        StopTargetLockSound();
    }
}

void MonsterSniper::StopTargetLockSound() {
    if (targetLockSoundIdx < 0) return;
    Sounds::Stop(targetLockSoundIdx);
    targetLockSoundIdx = -1;
}

void MonsterSniper::OnAttack() {
    if (!IsMine()) return;
    if (RunsLocally()) {
        launchProjectile = true;
        return;
    }
    // The flag is not set here: the owner fires when the call reaches it, like the others.
    netView->Call(&MonsterSniper::OnLaunchProjectile, To::AllViaServer);
}

// Life and death.

void MonsterSniper::OnDying(bool bIsHeadShot, Vec3 localHitLoc) {
    // Stopped first, or a waiting DelayedAimStart could turn aiming on again after the next line.
    StopRoutines();
    EnableAiming(false);
    MonsterBase::OnDying(bIsHeadShot, localHitLoc);
}

std::string MonsterSniper::CheckDeathAnim(int /*tagId*/) {
    DissolveAfterDeath();
    return inCover ? "Death_Cover" : "Death_Default";
}

std::string MonsterSniper::GetHitAnimOverride(const std::string& hitAnim, bool additive) const {
    if (laserSight && laserSight->IsEnabled()) return {};
    return additive && inCover ? hitAnim + "_Cover" : hitAnim;
}

void MonsterSniper::OnStream(NetStream& stream) {
    if (stream.IsWriting()) {
        stream.Write(inCover);
        stream.Write(targetIKWeight);
        stream.Write(SolverTarget());
        receivedData = false;
        return;
    }
    const bool cover = stream.Read<bool>();
    const float weight = stream.Read<float>();
    const Vec3 position = stream.Read<Vec3>();
    // Checked after all three reads, which follow the order of the writes. A NaN let into the
    // eased position would stay there, so the whole packet is dropped.
    if (!std::isfinite(weight) || !IsFinite(position)) return;
    inCover = cover;
    desiredTargetIKWeight = Clamp01(weight);
    desiredIKPosition = position;
    receivedData = true;
}

// In Idle the usual move to the next state is dropped, so the sniper waits there for a SetState
// call such as CheckCover's attack.
void MonsterSniper::TransitionToNextState() {
    if (CurrentStateId() != State::Idle) MonsterBase::TransitionToNextState();
}

}  // namespace qh
