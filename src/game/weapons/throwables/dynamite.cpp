/*
 * Runs the fuse from lighting to blast across clients. LightFuse burns it locally, sets the timer
 * and tells the others, who run OnLightFuse alone. When the timer ends, Explode sends the blast
 * message, and its arrival triggers OnExplode. Each client notes when its fuse ends, so that the
 * timer can be set up again if the thrower leaves. Putting the fuse out must also cancel the
 * pending Explode.
 */
#include "game/weapons/throwables/dynamite.h"

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/net/network.h"
#include "engine/physics/collision.h"
#include "game/avatar/avatar_base.h"
#include "game/hands/hand.h"

namespace qh {
namespace {

constexpr AnimatorId kIdle = "Idle";
constexpr AnimatorId kLit = "Lit";

}  // namespace

void Dynamite::Describe(Type<Dynamite>& type) {
    QH_FIELDS(type.Base<Throwable>(), fuseLength, fuseExplosionClip, lightingMode, triggerThreshold, extinguishOnPickUp,
              fuseSound, bounceSound, incomingSound, minCollisionVelocity);
    type
        // A fuse may be lit by whoever grabs the stick; the message itself says who else may send it.
        .Remote("OnNetworkDynamiteMsg", &Dynamite::OnNetworkDynamiteMsg, Sender::Anyone);
    ThrownBlast::DescribeFields(type);
}

void Dynamite::OnCreate() {
    Throwable::OnCreate();
    animator = GetComponentInChildren<Animator>();
    if (fuseExplosionClip) fuseLength = fuseExplosionClip->length * 0.95f;
}

// Returns the stick to its unlit state. Without the cancel, a timer from an earlier throw could
// still set it off. `fuseEndsAt` may stay, as it is read just while the stick is lit.
void Dynamite::ResetThrowable() {
    lastBounceSound = 0.0f;
    isLit = false;
    attackerViewID = 0;
    StopSounds();
    CancelCalls(&Dynamite::Explode);
    if (animator) animator->Play(kIdle);
}

void Dynamite::OnFrame() {
    if (lightingMode != LightingMode::OnTrigger || isLit || !currentHand || !IsMine()) return;
    if (currentHand->GetTrigger() > triggerThreshold) LightFuse(false);
}

// With `overrideOwner` the fuse is half as long, 1.5 seconds instead of 3, and the ownership check
// is passed over. The timer alone does not decide the blast, since Explode asks for ownership
// again when it runs out.
void Dynamite::LightFuse(bool overrideOwner) {
    const float delay = overrideOwner ? fuseLength * 0.5f : fuseLength;
    OnLightFuse(delay);
    if (!IsMine() && !overrideOwner) return;
    CallAfter(delay, &Dynamite::Explode);
    if (netView) netView->Call(&Dynamite::OnNetworkDynamiteMsg, To::Others, int(DynamiteMsg::LightFuse), 0, delay);
}

void Dynamite::OnLightFuse(float delaySecs) {
    isLit = true;
    fuseEndsAt = Time::Now() + delaySecs;
    if (animator) animator->Play(kLit, Animator::kAnyLayer, 0.0f);
    fuse.Stop(false);
    fuse.Play(fuseSound, GetObject());
    CallAfter(delaySecs, &Dynamite::StopSounds);
}

void Dynamite::ExtinguishFuse() {
    OnExtinguishFuse();
    if (IsMine()) netView->Call(&Dynamite::OnNetworkDynamiteMsg, To::Others, int(DynamiteMsg::ExtinguishFuse), 0, 0.0f);
}

void Dynamite::OnExtinguishFuse() {
    isLit = false;
    if (animator) animator->Play(kIdle);
    StopSounds();
    CancelCalls(&Dynamite::Explode);
}

void Dynamite::StopSounds() {
    fuse.Stop(true);
    incoming.Stop(false);
}

// Grabbing a lit stick that lights by grab restarts it: the old timer is cancelled and a
// half-length fuse begins. That leaves `isLit` set, so the check after the base attach does not
// light it a second time.
void Dynamite::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    TakeOverOnFirstPersonGrab(attachPoint);
    if (isLit && lightingMode == LightingMode::OnGrab) {
        OnExtinguishFuse();
        LightFuse(true);
    }
    Throwable::AttachTo(owner, attachPoint);
    // Stored on the owner's copy at the grab and sent along with the blast, which is how the other
    // clients learn whom to credit.
    if (IsMine() && owner) attackerViewID = owner->ViewID();

    if (lightingMode == LightingMode::OnGrab) {
        if (!isLit) LightFuse(false);
    } else if (extinguishOnPickUp) {
        ExtinguishFuse();
    }
}

void Dynamite::DetachFrom(Ref<AttachPoint> attachPoint) {
    if (!attachPoint) return;
    Throwable::DetachFrom(attachPoint);
    SettleAfterRelease();
    // Here the release itself lights the fuse, and the owner's copy alone does it, so that there
    // is one timer and one message.
    if (IsMine() && lightingMode == LightingMode::OnThrow) LightFuse(false);
}

void Dynamite::Launch(Ref<AttachPoint> attachPoint, float firingAngle, float gravity, Vec3 targetPos,
                      bool enablePhysicsAfterThrow) {
    Throwable::Launch(attachPoint, firingAngle, gravity, targetPos, enablePhysicsAfterThrow);
    incoming.Play(incomingSound, GetObject());
}

void Dynamite::OnCollisionEnter(const Collision& collision) {
    if (PlayBounceSound(collision, bounceSound, minCollisionVelocity, lastBounceSound)) incoming.Stop(false);
}

void Dynamite::OnThrowerLeft() {
    Throwable::OnThrowerLeft();
    if (!(isLit)) return;
    CancelCalls(&Dynamite::Explode);
    // Whoever owns the stick when this runs out sends the blast. A fuse due at 13 seconds, with
    // the thrower gone at 11.5, gets the remaining 1.5; an overdue one gets 0. The cancel above
    // keeps a client that already had a timer from having two.
    CallAfter(std::max(0.0f, fuseEndsAt - Time::Now()), &Dynamite::Explode);
}

bool Dynamite::OnDamaged(DamageParams& /*dmg*/) {
    CancelCalls(&Dynamite::Explode);
    Explode();
    return true;
}

void Dynamite::Explode() {
    if (!IsMine()) return;
    // The owner's copy also waits for this message to come back from the server, and blows up in
    // the handler like the rest.
    netView->Call(&Dynamite::OnNetworkDynamiteMsg, To::AllViaServer, int(DynamiteMsg::Explode), attackerViewID, 0.0f);
}

// A `break` leads to the warning at the end and drops the message, while handled cases return.
// Putting out and blowing up need a sender that was the owner; lighting does not, but its delay
// must be finite and not negative, because it sets the end of the fuse and a timed call.
void Dynamite::OnNetworkDynamiteMsg(int msg, int ownerViewId, float delaySecs) {
    if (!GetObject().IsActive()) return Log::Error("[Dynamite] received OnExplode after the dynamite was removed");
    const CallInfo call = Network::CurrentCall();
    switch (DynamiteMsg(msg)) {
        case DynamiteMsg::ExtinguishFuse:
            if (!call.wasOwner) break;
            return OnExtinguishFuse();
        case DynamiteMsg::LightFuse:
            if (!IsFinite(delaySecs) || delaySecs < 0.0f) break;
            return OnLightFuse(delaySecs);
        case DynamiteMsg::Explode:
            if (!call.wasOwner) break;
            return OnExplode(ownerViewId);
        default: return Log::Error("[Dynamite] unhandled weapon message = {}", msg);
    }
    Log::Warning("[Dynamite] Dropped message {} for {}: its sender has no right to it", msg, Name());
}

void Dynamite::OnExplode(int attackerViewId) {
    if (!netView) return Log::Error("[Dynamite] received OnExplode after the dynamite was removed");
    // Takes the attacker from the message, as `attackerViewID` is filled in on the owner's copy
    // alone.
    ExplodeHere(impactFX, SplashOf(WeaponType::Dynamite, attackerViewId));
}

}  // namespace qh
