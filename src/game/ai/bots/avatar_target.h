#pragma once

#include <string>

#include "engine/scene/object.h"

namespace qh {

class AvatarBase;
class Boss;
class Damageable;
class MonsterBase;
class SpawnPoint;

/// Whom or what a bot is after: an avatar, a monster, a boss or a bare transform. A target of one kind that was just
/// set holds for a while against another of the same kind.
class AvatarTarget {
public:
    /// Seconds that a newly set target holds against one of its own kind.
    static constexpr float kAvatarHoldSecs = 2.0f;
    static constexpr float kMonsterHoldSecs = 1.0f;
    static constexpr float kBossHoldSecs = 1.0f;
    static constexpr float kStaleSecs = 2.0f;

    /// A damageable target that is active, alive and shown, or else a bare transform.
    bool IsValid() const;
    /// More than 2 s since it was set.
    bool IsStale() const;
    bool IsDead() const;
    Vec3 Velocity() const;
    float ProjectileSpeed() const;
    Ref<AvatarBase> LastKilledBy() const;
    bool IsPlayer() const;
    bool IsMonster() const { return monsterTarget != nullptr; }
    Ref<SpawnPoint> GetTargetSpawnPoint() const;
    Ref<Object> GetAimingTransform() const { return aimingTransform ? aimingTransform : transform; }

    void Reset() { SetTarget(Ref<Object>()); }
    void SetTarget(Ref<Object> target);
    void SetTarget(Ref<AvatarBase> avatar);
    void SetTarget(Ref<MonsterBase> monster);
    void SetTarget(Ref<Boss> boss);
    /// Forgets the target without any hold.
    void ClearTarget();
    /// Keeps a valid target set under 2 s ago or no farther from `attacker` than `other` is; else takes `other`.
    void CheckClosestTarget(const Object& attacker, Ref<AvatarBase> other);

    /// Metres on the level between the target and `other`; 99990 without a target.
    float DistanceTo(const Object& other) const;
    /// From `other` to the target; `other`'s forward without a target.
    Vec3 DirectionFrom(const Object& other) const;
    /// From the target to `other`; `other`'s back without a target.
    Vec3 DirectionTo(const Object& other) const;
    Vec3 GetPosition() const;
    float GetHealth() const;

    /// "name | 12.5m", for tools.
    std::string ToString(const Object* owner) const;

    bool operator==(const AvatarTarget& other) const;
    bool operator==(Ref<AvatarBase> avatar) const { return avatarTarget == avatar; }
    size_t Hash() const;

    Ref<Object> transform;
    Ref<AvatarBase> avatarTarget;
    Ref<MonsterBase> monsterTarget;
    Ref<Boss> bossTarget;
    Ref<Damageable> damageableTarget;
    Ref<Object> aimingTransform;
    float timeSet = 0.0f;  ///< game seconds; 0 for a bare transform
};

}  // namespace qh
