#pragma once

#include "engine/base/math/curve.h"
#include "engine/scene/layers.h"
#include "engine/scene/tween/tween.h"
#include "game/ai/monsters/monster_base.h"

namespace qh {

class AimIK;
class MeshRenderer;

/// A monster that keeps to its spawn point, hides, and on a timer rises with a rifle: its laser sweeps onto the
/// target over the lock-on time and it fires a burst whose spread shrinks shot by shot. It drives its arm's aim solver
/// itself. Every client fires its own bullet when the owner says so.
class MonsterSniper : public MonsterBase {
public:
    static void Describe(Type<MonsterSniper>& type);

    MonsterSniper();
    ~MonsterSniper() override;

    bool IsOccupyingSpawnPoint() const override { return GetObject().IsActive(); }
    bool IsRangedMonster() const override { return true; }
    bool InCover() const { return inCover; }
    bool ReadyToFire() const { return readyToFire; }
    int ShotsFired() const { return shotsFired; }
    Vec3 ShotSpread() const { return cachedShotSpread; }
    Ref<AimIK> AimSolver() const { return aimIK; }

    void ResetMonster() override;
    void OnInitSpawn(SpawnedFrom from, SpawnAnim spawnAnim, float delaySecs, bool dissolveIn, bool enableStumbling,
                     bool enableLimitedDamage) override;
    void CheckCover() override;
    void OnDying(bool bIsHeadShot, Vec3 localHitLoc) override;
    std::string CheckDeathAnim(int tagId) override;
    /// None while the laser is on; the cover variant of an additive hit while hiding.
    std::string GetHitAnimOverride(const std::string& hitAnim, bool additive) const override;
    void UpdateAnimator() override;
    void UpdateAnimatorVariables(bool /*running*/, float /*animSpeed*/) override {}
    void OnStream(NetStream& stream) override;
    void TransitionToNextState() override;
    void OnEnableAiming(bool enable) override;
    void OnAttack() override;

    /// Every client: a shot is due in this late frame.
    void OnLaunchProjectile() { launchProjectile = true; }

    Ref<Object> bulletPrefab;
    Vec2 timeInCoverSecs{3.0f, 6.0f};
    Ref<MeshRenderer> laserSight;  ///< its transform is the muzzle too
    LayerMask raycastLayers{1675362249u};
    float lockOnSecs = 2.0f;
    int shotCount = 3;
    Vec2 shotSpread{1.5f, 3.0f};  ///< metres, of the first shot
    Vec3 aimTargetOffset{0.0f, -0.3f, 0.0f};
    Vec3 aimingAdjustDirection = kZero;  ///< in the animator's frame
    float laserScalar = 1.265f;          ///< metres of beam for each unit of z scale
    float targetLockScalar = 0.5f;
    Curve accuracyCurve = Curve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    bool playTargetLockSound = false;
    SoundRef targetLockSound;

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnLateFrame() override;

private:
    void SetFirstShotAiming();
    Routine DelayedAimStart();
    void UpdateAiming();
    void OnUpdateAiming(Vec3 value);
    void OnLockedOn();
    void CancelAimSweep();
    void FireShot();
    void UpdateLaser();
    void StopTargetLockSound();
    /// The point at `spread` in the frame of the target's look-at point.
    Vec3 AimPointAt(Vec3 spread) const;
    Vec3 SolverTarget() const;
    void SetSolverTarget(Vec3 position);

    Ref<AimIK> aimIK;
    Ref<Object> muzzle;
    bool inCover = true;
    float targetIKWeight = 0.0f;
    float aimIKWeight = 0.0f;
    float outOfCoverTime = -1.0f;  ///< game seconds; -1 before it is drawn
    int shotsFired = 0;
    Vec3 cachedAimingPosition = kZero;
    Vec3 cachedShotSpread = kZero;
    Vec3 defaultSniperTargetPos = kZero;
    Vec3 defaultLaserScale{0.75f, 0.75f, 1.0f};
    bool launchProjectile = false;
    int lastShotIndex = -1;
    bool readyToFire = false;
    bool queueCover = false;
    int targetLockSoundIdx = -1;
    bool aimTracking = false;
    float desiredTargetIKWeight = 0.0f;
    Vec3 desiredIKPosition = kZero;
    Tween aimSweep;
};

}  // namespace qh
