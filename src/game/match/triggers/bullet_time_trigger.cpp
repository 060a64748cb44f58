/*
 * Keeps the shared list of triggers in step with their lifetimes: each enters it on creation and
 * leaves it on destruction.
 */
#include "game/match/triggers/bullet_time_trigger.h"

#include "engine/physics/collider.h"
#include "game/avatar/avatar_player.h"

namespace qh {

void BulletTimeTrigger::Describe(Type<BulletTimeTrigger>& type) {
    QH_FIELDS(type, triggerCollider);
}

void BulletTimeTrigger::OnCreate() {
    // A collider that is already set wins over the one found on this object.
    if (!triggerCollider) triggerCollider = GetComponent<Collider>();
    triggers.AddUnique(this);
}

void BulletTimeTrigger::OnDestroy() {
    triggers.Remove(this);
}

bool BulletTimeTrigger::TestForImpact(Ref<AvatarPlayer> /*owner*/, Vec3 /*start*/, Vec3 /*end*/, Vec3& hitPoint) {
    hitPoint = kZero;
    return false;
}

}  // namespace qh
