#include "game/avatar/auto_player.h"

#include "engine/render/components/camera.h"
#include "game/ai/monsters/monster_base.h"
#include "game/bosses/boss.h"
#include "game/core/entity_manager.h"
#include "game/weapons/weapon.h"

namespace qh {
namespace {

constexpr float kSearchMetres = 1000.0f;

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
    aimTarget = nullptr;
    float nearest = kSearchMetres * kSearchMetres;
    for (const Ref<Damageable>& candidate : EntityManager<Damageable>::GetEntries()) {
        // The wave modes' bosses are their monsters too: a boss's wave lasts until it falls.
        if (!candidate || candidate->IsDead() || !(candidate.As<MonsterBase>() || candidate.As<Boss>())) continue;
        const float distance = SqrDistance(candidate->Position(), here);
        if (distance <= nearest) {
            nearest = distance;
            aimTarget = candidate;
        }
    }
    if (!aimTarget) {
        targetPos = cam->Position() + cam->GetObject().Forward();
        dampVelocity = kZero;
        return;
    }
    const Vec3 goal = aimTarget->Position() + Vec3(0.0f, targetYOffset, 0.0f);
    targetPos = SmoothDamp(targetPos, goal, dampVelocity, smoothTime, Time::Delta());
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
    delay = fireDelay;
    weaponIndex = (weaponIndex + 1) % int(weapon.size());
    if (const Ref<Weapon> next = weapon[size_t(weaponIndex)]) next->DebugFireProjectile();
}

}  // namespace qh
