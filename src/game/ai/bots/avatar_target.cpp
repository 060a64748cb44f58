/*
 * Keeps a bot's current target as a set of parallel references: transform gives the place,
 * damageableTarget the life, aimingTransform the point to aim at, and one typed reference the
 * kind. The SetTarget overloads clear the whole set before filling in their own part, so two kinds
 * are never mixed. Those for avatars, monsters and bosses first respect the hold time; the one for
 * a bare transform does not. The queries fall back to fixed defaults when their reference is null.
 */
#include "game/ai/bots/avatar_target.h"

#include "engine/base/text/format.h"
#include "engine/scene/time.h"
#include "game/ai/monsters/monster_base.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/boss.h"
#include "game/core/game_utils.h"

namespace qh {
namespace {

// A target of the same kind set this recently is kept.
bool Holds(bool sameKindSet, float timeSet, float holdSecs) {
    // With a hold of 2 s, a target set at 10.0 still holds at 11.9 and gives way at 12.0.
    return sameKindSet && Time::Now() - timeSet < holdSecs;
}

}  // namespace

bool AvatarTarget::IsValid() const {
    if (damageableTarget) {
        return damageableTarget->GetObject().IsActiveSelf() && !damageableTarget->IsDead() &&
               !damageableTarget->IsHidden();
    }
    return transform != nullptr;
}

bool AvatarTarget::IsStale() const {
    // A bare transform has a timeSet of 0, so it counts as stale once the game clock is past 2 s.
    return Time::Now() - timeSet > kStaleSecs;
}

bool AvatarTarget::IsDead() const {
    return damageableTarget && damageableTarget->IsDead();
}

Vec3 AvatarTarget::Velocity() const {
    return avatarTarget ? avatarTarget->Velocity() : kZero;
}

float AvatarTarget::ProjectileSpeed() const {
    return avatarTarget ? avatarTarget->ProjectileSpeed() : 90.0f;
}

Ref<AvatarBase> AvatarTarget::LastKilledBy() const {
    return avatarTarget ? avatarTarget->LastKilledByAvatar() : nullptr;
}

bool AvatarTarget::IsPlayer() const {
    return avatarTarget.As<AvatarPlayer>() != nullptr;
}

Ref<SpawnPoint> AvatarTarget::GetTargetSpawnPoint() const {
    return avatarTarget ? avatarTarget->GetSpawnPoint() : nullptr;
}

void AvatarTarget::SetTarget(Ref<Object> target) {
    ClearTarget();
    transform = target;
}

void AvatarTarget::SetTarget(Ref<AvatarBase> avatar) {
    // During the hold even a null avatar is ignored, and setting the same avatar again does not
    // renew timeSet. A monster or boss target does not hold against an avatar.
    if (Holds(avatarTarget != nullptr, timeSet, kAvatarHoldSecs)) return;
    ClearTarget();
    if (!avatar) return;
    transform = &avatar->GetObject();
    avatarTarget = avatar;
    damageableTarget = avatar;
    aimingTransform = avatar->GetLookAtTransform();
    timeSet = Time::Now();
}

void AvatarTarget::SetTarget(Ref<MonsterBase> monster) {
    if (Holds(monsterTarget != nullptr, timeSet, kMonsterHoldSecs)) return;
    ClearTarget();
    if (!monster) return;
    transform = &monster->GetObject();
    monsterTarget = monster;
    damageableTarget = monster;
    aimingTransform = monster->GetAimingTransform();
    timeSet = Time::Now();
}

void AvatarTarget::SetTarget(Ref<Boss> boss) {
    if (Holds(bossTarget != nullptr, timeSet, kBossHoldSecs)) return;
    ClearTarget();
    if (!boss) return;
    transform = &boss->GetObject();
    bossTarget = boss;
    damageableTarget = boss;
    aimingTransform = boss->GetAimingTransform();
    timeSet = Time::Now();
}

void AvatarTarget::ClearTarget() {
    *this = AvatarTarget();
}

void AvatarTarget::CheckClosestTarget(const Object& attacker, Ref<AvatarBase> other) {
    if (IsValid()) {
        if (Time::Now() - timeSet < kAvatarHoldSecs) return;
        // Squared distances order the same way as plain ones. On a tie the present target stays,
        // which avoids switching back and forth.
        if (other && GameUtils::DistanceSquaredFrom(attacker, GetPosition()) <=
                         GameUtils::DistanceSquaredFrom(attacker, other->GetObject()))
            return;
    }
    SetTarget(other);
}

float AvatarTarget::DistanceTo(const Object& other) const {
    return transform ? GameUtils::DistanceFrom2D(*transform, other) : 99990.0f;
}

Vec3 AvatarTarget::DirectionFrom(const Object& other) const {
    return transform ? Normalized(transform->Position() - other.Position()) : other.Forward();
}

Vec3 AvatarTarget::DirectionTo(const Object& other) const {
    return transform ? Normalized(other.Position() - transform->Position()) : -other.Forward();
}

Vec3 AvatarTarget::GetPosition() const {
    return transform ? transform->Position() : kZero;
}

float AvatarTarget::GetHealth() const {
    return damageableTarget ? damageableTarget->health : 0.0f;
}

std::string AvatarTarget::ToString(const Object* owner) const {
    const std::string name = avatarTarget ? avatarTarget->PlayerName() : transform ? transform->Name() : "n/a";
    const float distance = transform && owner ? DistanceTo(*owner) : 0.0f;
    return fmt::format("{} | {}m", name, distance);
}

bool AvatarTarget::operator==(const AvatarTarget& other) const {
    return transform == other.transform && avatarTarget == other.avatarTarget;
}

size_t AvatarTarget::Hash() const {
    // Combines just the two fields that operator== compares, so equal targets hash alike; a field
    // added here must be added there too.
    return std::hash<const void*>()(transform.Get()) ^ std::hash<const void*>()(avatarTarget.Get());
}

}  // namespace qh
