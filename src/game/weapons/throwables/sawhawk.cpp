/*
 * Takes a blade from the hand to its blast. Grabbing it records whose name the blast will carry
 * and starts the fuse sound; a release or launch marks it thrown, and only then does a contact
 * freeze it and light the fuse. The owner alone times the burst and asks for it by a network
 * message, and each client that gets the message plays the effect and removes its copy. If the
 * owner leaves the room, the client that inherits the blade times what is left of the fuse.
 */
#include "game/weapons/throwables/sawhawk.h"

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "game/avatar/avatar_base.h"
#include "game/hands/hand.h"

namespace qh {
namespace {

constexpr AnimatorId kIdle = "Idle";
constexpr AnimatorId kIdleLeft = "IdleLeft";
constexpr AnimatorId kLit = "Lit";
constexpr AnimatorId kThrown = "Thrown";

}  // namespace

void Sawhawk::Describe(Type<Sawhawk>& type) {
    QH_FIELDS(type.Base<Throwable>(), fuseLength, triggerLayerMask, fuseExplosionClip, lightingMode, triggerThreshold,
              extinguishOnPickUp, fuseSound, bounceSound, incomingSound);
    type.Remote("OnNetworkDynamiteMsg", &Sawhawk::OnNetworkDynamiteMsg, Sender::Owner);
    ThrownBlast::DescribeFields(type);
}

void Sawhawk::OnCreate() {
    Throwable::OnCreate();
    animator = GetComponentInChildren<Animator>();
    // A clip overrides the described fuse length: one of 2 seconds gives a fuse of 1.9.
    if (fuseExplosionClip) fuseLength = fuseExplosionClip->length * 0.95f;
    if (animator) animator->Play(kIdle);
}

void Sawhawk::ResetThrowable() {
    isExploded = false;
    isLit = false;
    thrown = false;
    attackerViewID = 0;
    allowPickup = true;
    GetObject().SetParent(nullptr);
    StopSounds();
    // A burst still pending from an earlier throw would otherwise set off the reused item.
    CancelCalls(&Sawhawk::Explode);
    EnablePhysics(true);
    if (animator) animator->Play(kIdle);
}

void Sawhawk::StopSounds() {
    fuse.Stop(true);
    incoming.Stop(false);
}

void Sawhawk::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    if (attachPoint) TakeOverOnFirstPersonGrab(attachPoint);
    Throwable::AttachTo(owner, attachPoint);
    if (IsMine() && owner) attackerViewID = owner->ViewID();
    // Play overwrites the emitter, so the old sound must be stopped first or nothing could reach
    // it any more.
    fuse.Stop(false);
    fuse.Play(fuseSound, GetObject());
    if (animator) animator->Play(currentHand && currentHand->leftHand ? kIdleLeft : kIdle);
}

void Sawhawk::DetachFrom(Ref<AttachPoint> attachPoint) {
    if (!attachPoint) return;
    Throwable::DetachFrom(attachPoint);
    // Physics stays on in every client's copy, so each meets its own contact instead of following
    // the owner's stream.
    SettleAfterRelease(true);
    if (animator) animator->Play(kThrown);
    allowPickup = false;
    thrown = true;
}

void Sawhawk::Launch(Ref<AttachPoint> attachPoint, float firingAngle, float gravity, Vec3 targetPos,
                     bool enablePhysicsAfterThrow) {
    Throwable::Launch(attachPoint, firingAngle, gravity, targetPos, enablePhysicsAfterThrow);
    incoming.Play(incomingSound, GetObject());
    thrown = true;
}

void Sawhawk::OnCollisionEnter(const Collision& collision) {
    // One that lies where it was put would otherwise light on what it lies on, and burst there by itself.
    if (!GetObject().IsActive() || !thrown) return;
    bounceSound.PlayAt(Position());
    incoming.Stop(false);
    EnablePhysics(false);
    LightFuse();
    if (!isExploded && collision.collider && triggerLayerMask.Has(collision.collider->GetObject().GetLayer())) {
        Explode();
    }
}

void Sawhawk::LightFuse() {
    // A copy may light by its own contact and again by the owner's message; the later of the two
    // sets the fuse's end.
    OnLightFuse(fuseLength);
    if (!IsMine()) return;
    CallAfter(fuseLength, &Sawhawk::Explode);
    netView->Call(&Sawhawk::OnNetworkDynamiteMsg, To::Others, int(DynamiteMsg::LightFuse), 0, fuseLength);
}

void Sawhawk::OnLightFuse(float delaySecs) {
    isLit = true;
    fuseEndsAt = Time::Now() + delaySecs;
    if (animator) animator->Play(kLit);
    CallAfter(delaySecs, &Sawhawk::StopSounds);
}

void Sawhawk::OnThrowerLeft() {
    Throwable::OnThrowerLeft();
    if (!(isLit && !isExploded)) return;
    CancelCalls(&Sawhawk::Explode);
    // A fuse of 3 seconds lit at 10 ends at 13: taken over at 12 it has 1 second left, at 13.5 it
    // bursts without delay.
    CallAfter(std::max(0.0f, fuseEndsAt - Time::Now()), &Sawhawk::Explode);
}

bool Sawhawk::OnDamaged(DamageParams& /*dmg*/) {
    // The fuse's timer must not ask for a second burst after this one.
    CancelCalls(&Sawhawk::Explode);
    Explode();
    return true;
}

void Sawhawk::Explode() {
    if (!IsMine()) return;
    netView->Call(&Sawhawk::OnNetworkDynamiteMsg, To::AllViaServer, int(DynamiteMsg::Explode), attackerViewID, 0.0f);
}

void Sawhawk::OnNetworkDynamiteMsg(int msg, int ownerViewId, float delaySecs) {
    switch (DynamiteMsg(msg)) {
        case DynamiteMsg::ExtinguishFuse: return;
        case DynamiteMsg::LightFuse:
            // The delay comes from another client, so a negative or non-finite one is dropped
            // before it reaches the timers.
            if (IsFinite(delaySecs) && delaySecs >= 0.0f) OnLightFuse(delaySecs);
            return;
        case DynamiteMsg::Explode: return OnExplode(ownerViewId);
        default: return Log::Error("[Dynamite] unhandled weapon message = {}", msg);
    }
}

void Sawhawk::OnExplode(int attackerViewId) {
    // The first burst leaves the item inactive or gone, so a repeated message ends here and deals
    // no second splash.
    if (!netView || !GetObject().IsActive()) {
        return Log::Error("[Dynamite] received OnExplode after the dynamite was removed");
    }
    isExploded = true;
    ExplodeHere(impactFX, SplashOf(WeaponType::SawHawk, attackerViewId));
}

}  // namespace qh
