/*
 * Turns damage into a knock and a flow instead of removing the prop. A hit that uses up the health
 * reports the break, pushes the body, refills the health if allowed and then calls
 * OnTriggerActionList, which subclasses may replace. Clients that don't own the view only follow
 * the streamed pose.
 */
#include "game/weapons/props/shootable.h"

#include "engine/physics/rigid_body.h"
#include "game/flow/optional_flow.h"

namespace qh {

void Shootable::Describe(Type<Shootable>& type) {
    QH_FIELDS(type.Base<Breakable>(), impactForce, syncDampening, triggerActionFlow, resetHealthOnDamage);
}

void Shootable::OnCreate() {
    Breakable::OnCreate();
    entType = EntityType::Shootable;
    rb = GetComponentInChildren<RigidBody>();
    if (!netView) return Log::Warning("[Shootable] Missing NetView on {}!", Name());
    netView->ClearObserved();
    netView->Observe(this);
    netView->synchronization = Synchronization::UnreliableOnChange;
}

void Shootable::OnFrame() {
    if (netView && !netView->IsMine()) pose.Follow(GetObject(), syncDampening);
}

bool Shootable::OnDamaged(DamageParams& dmg) {
    if (!resetHealthOnDamage && IsDead()) return false;
    ApplyDamage(dmg.damage);
    if (!IsDead()) return true;
    ReportBreak(dmg);
    Knock(dmg);
    // With onlyScoreOnce the health stays used up, yet later hits still pass the first check, so
    // they go on knocking the prop and starting its flow.
    if (resetHealthOnDamage && !onlyScoreOnce) health = 1.0f;
    OnTriggerActionList();
    return true;
}

void Shootable::Knock(const DamageParams& dmg) {
    if (!rb || rb->IsKinematic()) return;
    if (dmg.explosionRadius > 0.0f) {
        rb->AddExplosionForce(dmg.damage * dmg.explosionForce, dmg.hitPoint, dmg.explosionRadius);
    } else {
        rb->AddForceAtPosition(-dmg.hitNormal * impactForce, dmg.hitPoint);
    }
}

void Shootable::OnTriggerActionList() {
    OptionalFlow::Start(triggerActionFlow);
}

}  // namespace qh
