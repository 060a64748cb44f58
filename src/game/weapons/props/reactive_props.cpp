/*
 * Holds props that answer hits in ways of their own. One swaps its whole look for hidden pieces
 * when its health runs out, the sign and the board count hits to choose when a hinge goes or the
 * board falls, and the barrel shows each non-explosive hit without taking damage. The swinger
 * needs no hit: it gets one push after its start.
 */
#include "game/weapons/props/reactive_props.h"

#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/components/renderer.h"

namespace qh {

void ShootableProp::Describe(Type<ShootableProp>& type) {
    QH_FIELDS(type.Base<Shootable>(), childParent);
}

void ShootableProp::OnCreate() {
    Shootable::OnCreate();
    if (netView) {
        // The view is left with nothing to observe and its synchronization off, so it sends no
        // state of this prop.
        netView->ClearObserved();
        netView->synchronization = Synchronization::Off;
    }
    parentRenderer = GetComponent<Renderer>();
    parentCollider = GetComponent<Collider>();
    if (parentRenderer && parentCollider && childParent) return;
    Log::Error("[ShootableProp] Missing renderer, childParent or collider on {}", Name());
    SetEnabled(false);
}

bool ShootableProp::OnDamaged(DamageParams& dmg) {
    ApplyDamage(dmg.damage);
    if (!IsDead()) return true;
    StartImpactFX(dmg.hitPoint, dmg.hitNormal);
    // Only the renderer and collider go off; the object stays active for the knock and the action
    // list.
    if (parentRenderer) parentRenderer->SetEnabled(false);
    if (parentCollider) parentCollider->SetEnabled(false);
    if (childParent) childParent->SetActive(true);
    Knock(dmg);
    OnTriggerActionList();
    return true;
}

void ShootableSign::OnCreate() {
    Shootable::OnCreate();
    hinges = GetComponentsInChildren<HingeJoint>();
}

bool ShootableSign::OnDamaged(DamageParams& dmg) {
    const bool taken = Shootable::OnDamaged(dmg);
    ++numHits;
    // The first hit only counts; the second and third each take the hinge nearest to them, and
    // later ones leave the rest.
    if (numHits == 2 || numHits == 3) BreakClosestHinge(dmg.hitPoint);
    return taken;
}

void ShootableSign::BreakClosestHinge(Vec3 hitPoint) {
    // Hinges destroyed elsewhere read as null and must go before distance dereferences them.
    std::erase(hinges, nullptr);
    const auto distance = [&](const Ref<HingeJoint>& hinge) {
        return SqrDistance(hinge->anchor + Position(), hitPoint);
    };
    const auto closest = std::ranges::min_element(hinges, {}, distance);
    if (closest == hinges.end()) return;
    Destroy(Ref<Component>(*closest));
    hinges.erase(closest);  // it lasts to the end of the frame, in which the next pellet may hit
}

void ShootableSign::OnTriggerActionList() {
    if (numHits == 3) Shootable::OnTriggerActionList();
}

void ShootableSwinger::Describe(Type<ShootableSwinger>& type) {
    QH_FIELDS(type.Base<Shootable>(), impulseDir, impactForceRange, delayRangeSecs);
}

void ShootableSwinger::OnCreate() {
    Shootable::OnCreate();
    if (!rb) Log::Error("[ShootableSwinger] entity missing rigidbody = {}", Name());
}

void ShootableSwinger::OnStart() {
    if (rb) CallAfter(delayRangeSecs.RandomValue(), &ShootableSwinger::ApplyImpulse);
}

void ShootableSwinger::ApplyImpulse() {
    if (rb) rb->AddForceAtPosition(impulseDir * impactForce * impactForceRange.RandomValue(), Position());
}

void ShootableBoard::Describe(Type<ShootableBoard>& type) {
    QH_FIELDS(type.Base<Shootable>(), numHitsBeforeFalling);
}

void ShootableBoard::OnCreate() {
    Shootable::OnCreate();
    if (rb) rb->SetKinematic(true);
}

bool ShootableBoard::OnDamaged(DamageParams& dmg) {
    // Counted before the base call, so what it triggers sees this hit: with numHitsBeforeFalling
    // at 3, the third hit frees the board.
    if (++numHits == numHitsBeforeFalling && rb) rb->SetKinematic(false);
    return Shootable::OnDamaged(dmg);
}

void ShootableBoard::OnTriggerActionList() {
    if (numHits == numHitsBeforeFalling) Shootable::OnTriggerActionList();
}

void ShootableBarrel::Describe(Type<ShootableBarrel>& type) {
    QH_FIELDS(type.Base<Breakable>(), impactSound, numImpactSounds);
}

bool ShootableBarrel::OnDamaged(DamageParams& dmg) {
    // Breakable::OnDamaged is not called, so the barrel loses no health and is not removed; an
    // explosive hit passes without effect.
    if (dmg.type != EDamageType::Explosive) StartImpactFX(dmg.hitPoint, -dmg.hitNormal);
    return true;
}

void ShootableBarrel::StartImpactFX(Vec3 hitPoint, Vec3 hitNormal, bool spawnScoreFX) {
    Breakable::StartImpactFX(hitPoint, hitNormal, spawnScoreFX);
    const int emitter = impactSound.PlayAt(hitPoint);
    if (emitter < 0) return;
    // With numImpactSounds at 3, the fourth sound fades the oldest. The empty check guards front()
    // when the limit is 0.
    if (!sounds.empty() && std::ssize(sounds) >= numImpactSounds) {
        Sounds::FadeOut(sounds.front(), SoundRef::kFadeOutSecs);
        sounds.erase(sounds.begin());
    }
    sounds.push_back(emitter);
}

}  // namespace qh
