#include "game/avatar/auto_player.h"

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/components/camera.h"
#include "game/ai/monsters/aiming_transform.h"
#include "game/ai/monsters/monster_base.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/boss.h"
#include "game/core/entity_manager.h"
#include "game/weapons/damage/hits.h"
#include "game/weapons/weapon.h"

namespace qh {
namespace {

constexpr float kSearchMetres = 1000.0f;
constexpr float kShotMetres = 100.0f;  ///< how far ahead of the muzzle a shot is aimed

}  // namespace

void AutoPlayer::Describe(Type<AutoPlayer>& type) {
    QH_FIELDS(type, targetYOffset, smoothTime, autoFire, fireDelay);
}

void AutoPlayer::OnStart() {
    cam = GetComponentInChildren<Camera>(Inactive::Include);
    rightHandAnchor = GetObject().FindDescendant("RightHandAnchor");
    leftHandAnchor = GetObject().FindDescendant("LeftHandAnchor");
}

void AutoPlayer::OnLateFrame() {
    if (!cam) return;
    const Vec3 here = Position();
    std::vector<std::pair<float, Ref<Damageable>>> candidates;
    for (const Ref<Damageable>& candidate : EntityManager<Damageable>::GetEntries()) {
        // The wave modes' bosses are their monsters too: a boss's wave lasts until it falls.
        if (!candidate || candidate->IsDead() || !(candidate.As<MonsterBase>() || candidate.As<Boss>())) continue;
        // Nor a copy that waits in its pool, nor one that hides and cannot be hurt: the others are shot meanwhile.
        if (!candidate->GetObject().IsActive() || !candidate->CanBeTargeted()) continue;
        const float distance = SqrDistance(candidate->Position(), here);
        if (distance <= kSearchMetres * kSearchMetres) candidates.emplace_back(distance, candidate);
    }
    std::ranges::stable_sort(candidates, {}, &std::pair<float, Ref<Damageable>>::first);
    // The nearest that a shot can reach, or else the nearest, which may come into view.
    aimTarget = candidates.empty() ? nullptr : candidates.front().second;
    std::optional<Vec3> goal;
    for (const auto& [distance, candidate] : candidates) {
        goal = SeenPointOn(*candidate);
        if (!goal) continue;
        aimTarget = candidate;
        break;
    }
    if (!aimTarget) {
        targetPos = cam->Position() + cam->GetObject().Forward();
        dampVelocity = kZero;
        return;
    }
    if (!goal) goal = aimTarget->Position() + Vec3(0.0f, targetYOffset, 0.0f);
    targetPos = SmoothDamp(targetPos, *goal, dampVelocity, smoothTime, Time::Delta());
    GetObject().SetRotation(LookRotation(targetPos - here) * Inverse(cam->GetObject().LocalRotation()));
    for (const Ref<Object>& anchor : {rightHandAnchor, leftHandAnchor}) {
        if (anchor) anchor->SetRotation(LookRotation(targetPos - anchor->Position()));
    }
    if (autoFire) Fire();
}

void AutoPlayer::Fire() {
    if (!weaponsCollected) {
        weapon = GetComponentsInChildren<Weapon>(Inactive::Include);
        weaponsCollected = true;
    }
    if (weapon.empty()) {
        autoFire = false;
        return;
    }
    delay -= Time::Delta();
    if (delay > 0.0f || !aimTarget) return;
    const int nextIndex = (weaponIndex + 1) % int(weapon.size());
    const Ref<Weapon> next = weapon[size_t(nextIndex)];
    // From the muzzle to the aim point, wherever the gun rides: one that a respawn put back in its holster points at
    // the ground, and a shot along its barrel would never reach.
    const Vec3 way = next ? targetPos - next->MuzzlePosition() : kZero;
    // A shot into a crate in front of the target is a shot wasted: it waits until the aim is clear.
    if (next && (Length(way) < 1e-3f || !Reaches(next->MuzzlePosition(), targetPos, *aimTarget))) return;
    delay = fireDelay;
    weaponIndex = nextIndex;
    // As a player's shot goes, so that the run counts it.
    if (next) next->SendProjectile(next->MuzzlePosition() + Normalized(way) * kShotMetres);
}

std::optional<Vec3> AutoPlayer::SeenPointOn(const Damageable& target) const {
    const Vec3 origin = cam->Position();
    const Vec3 plain = target.Position() + Vec3(0.0f, targetYOffset, 0.0f);
    if (Reaches(origin, plain, target)) return plain;
    for (const AimingTransform::Location location :
         {AimingTransform::Location::Chest, AimingTransform::Location::Head}) {
        const Ref<Object> marker = AimingTransform::FindLocation(target.GetObject(), location);
        if (marker && Reaches(origin, marker->Position(), target)) return marker->Position();
    }
    return std::nullopt;
}

bool AutoPlayer::Reaches(Vec3 from, Vec3 point, const Damageable& target) const {
    const Vec3 way = point - from;
    const float length = Length(way);
    if (length < 1e-3f) return true;
    const Ref<AvatarPlayer> self = AvatarPlayer::GetLocalAvatar();
    for (const RaycastHit& hit :
         Physics::RaycastAll({from, way / length}, length, kDefaultImpactLayers, Triggers::Ignore)) {
        if (!hit.collider) continue;
        const Object& struck = hit.collider->GetObject();
        // The player's own guns, hands and body are not in the way.
        if (struck.IsWithin(GetObject()) || (self && struck.IsWithin(self->GetObject()))) continue;
        return hit.collider->GetComponentInParent<Damageable>() == &target;
    }
    return true;
}

}  // namespace qh
