#pragma once

#include "game/ai/monsters/monster_base.h"

namespace qh {

class AttachPoint;
class Throwable;

/// A monster that keeps to its spawn point, hides, and on a timer rises to lob a bottle at its target. The owner
/// alone creates the bottle on the network; every client puts its copy of it in the lobber's hand and throws it.
class MonsterLobber : public MonsterBase {
public:
    static void Describe(Type<MonsterLobber>& type);

    bool IsOccupyingSpawnPoint() const override { return GetObject().IsActive(); }
    bool IsRangedMonster() const override { return true; }
    bool InCover() const { return inCover; }
    Ref<Throwable> HeldBottle() const { return throwableProjectile; }

    void ResetMonster() override;
    void OnInitSpawn(SpawnedFrom from, SpawnAnim spawnAnim, float delaySecs, bool dissolveIn, bool enableStumbling,
                     bool enableLimitedDamage) override;
    void CheckCover() override;
    void OnDying(bool bIsHeadShot, Vec3 localHitLoc) override;
    std::string CheckDeathAnim(int tagId) override;
    /// Lobbers play no hit reactions.
    std::string GetHitAnimOverride(const std::string& hitAnim, bool additive) const override;
    void UpdateAnimator() override;
    void UpdateAnimatorVariables(bool /*running*/, float /*animSpeed*/) override {}
    void OnStream(NetStream& stream) override;
    void TransitionToNextState() override;
    void OnPreAttack() override;
    void OnAttack() override;

    /// Every client: the owner's bottle of that view goes into the hand.
    void OnSpawnThrowable(int bottleViewId);
    /// Every client: the bottle flies to half a metre short of the target.
    void OnLaunchProjectile();

    Ref<Object> projectilePrefab;  ///< found by name under the networked weapons
    Vec2 timeInCoverSecs{3.0f, 6.0f};
    float timeBeforeFirstThrowSecs = 2.5f;
    float throwingFiringAngle = 30.0f;  ///< degrees
    float throwingGravity = 9.8f;       ///< metres a second squared
    bool enablePhysicsAfterThrow = true;
    Ref<AttachPoint> attachPoint;

protected:
    void OnLateFrame() override;

private:
    void HoldBottle(Ref<Throwable> bottle);

    bool inCover = true;
    float outOfCoverTime = -1.0f;  ///< game seconds; -1 before it is drawn
    Ref<Throwable> throwableProjectile;
    bool firstThrow = true;
};

}  // namespace qh
