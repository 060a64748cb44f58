/*
 * Flies an axe that steers toward one target and bursts on contact. A release opens the choice of
 * a target, the owner's first physics step with enough speed makes it, and from then on each frame
 * pushes the axe that way. A contact or damage makes the owner send the burst message, and each
 * client that gets it shows the effect and removes its copy.
 */
#include "game/weapons/throwables/tomahawk.h"

#include "engine/animation/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/effects/particle_system.h"
#include "game/ai/monsters/monster_base.h"
#include "game/avatar/avatar_base.h"
#include "game/match/game_mode.h"

namespace qh {
namespace {

constexpr AnimatorId kIdle = "Idle";
constexpr AnimatorId kThrown = "Thrown";
constexpr float kLeastSeekingSpeed = 0.1f;  ///< metres a second
constexpr float kSeekReach = 1000.0f;       ///< metres

bool IsWaveMode() {
    const GameModeType mode = GameMode::CurrentGameType();
    return mode == GameModeType::Horde || mode == GameModeType::Survival;
}

}  // namespace

void Tomahawk::Describe(Type<Tomahawk>& type) {
    QH_FIELDS(type.Base<Throwable>(), seekDetectionAngle, seekForce, tracerFX, fuseSound, bounceSound, launchSound,
              incomingSound, minCollisionVelocity);
    type.Remote("OnNetworkTomahawkMsg", &Tomahawk::OnNetworkTomahawkMsg, Sender::Owner);
    ThrownBlast::DescribeFields(type);
}

void Tomahawk::OnCreate() {
    Throwable::OnCreate();
    animator = GetComponentInChildren<Animator>();
    if (animator) animator->Play(kIdle);
}

void Tomahawk::ResetThrowable() {
    lastBounceSound = 0.0f;
    attackerViewID = 0;
    isExploded = false;
    // A reused axe would otherwise steer at the target of its last throw.
    seekTargetAimingTransform = nullptr;
    CancelCalls(&Tomahawk::Explode);
    StopSounds();
    if (animator) animator->Play(kIdle);
}

void Tomahawk::StopSounds() {
    fuse.Stop(true);
    launch.Stop(true);
    incoming.Stop(false);
}

void Tomahawk::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    TakeOverOnFirstPersonGrab(attachPoint);
    Throwable::AttachTo(owner, attachPoint);
    if (IsMine() && owner) attackerViewID = owner->ViewID();
    fuse.Stop(false);
    fuse.Play(fuseSound, GetObject());
}

void Tomahawk::DetachFrom(Ref<AttachPoint> attachPoint) {
    if (!attachPoint) return;
    Throwable::DetachFrom(attachPoint);
    // This must follow the base's release, which turns physics on: on other clients it goes off
    // again, and the copy follows the owner's stream.
    SettleAfterRelease();
    // Each release allows one new search.
    bSeekTargetChecked = false;
    if (tracerFX) {
        Log::Info("Launch VFX");
        EmitTrail(true);
    }
    if (animator) animator->Play(kThrown);
    fuse.Stop(true);
    launch.Play(launchSound, GetObject());
    incoming.Play(incomingSound, GetObject());
}

void Tomahawk::EmitTrail(bool emit) {
    // The particle system is looked up once and kept, and is found even while its object is
    // inactive.
    if (!tracerParticle) tracerParticle = tracerFX->GetComponentInChildren<ParticleSystem>(Inactive::Include);
    if (!tracerParticle) return;
    tracerParticle->emissionEnabled = emit;
    emit ? tracerParticle->Play() : tracerParticle->Stop();
}

void Tomahawk::OnPhysicsStep() {
    Throwable::OnPhysicsStep();
    if (!IsMine() || !rb || seekTargetAimingTransform || bSeekTargetChecked) return;
    // A body almost at rest has no usable direction to search along.
    if (Length(rb->Velocity()) > kLeastSeekingSpeed) ChooseSeekTarget();
}

void Tomahawk::ChooseSeekTarget() {
    // Set before the search, so that a throw that finds nobody flies on unguided instead of
    // searching at every step.
    bSeekTargetChecked = true;
    const Vec3 dest = rb->Position() + Normalized(rb->Velocity()) * kSeekReach;
    if (IsWaveMode()) {
        // Monsters need no team test, so this works without a known thrower. The default cone of
        // 70 degrees reaches 35 to each side of the flight.
        const Ref<MonsterBase> monster = FindSeekTarget<MonsterBase>(dest, seekDetectionAngle);
        if (!monster) return;
        const Ref<Object> head = monster->GetAimingTransform();
        seekTargetAimingTransform = head ? head : Ref<Object>(monster->GetObject());
        return;
    }
    const Ref<AvatarBase> thrower = attackerViewID != 0 ? AvatarBase::FindAvatar(attackerViewID) : nullptr;
    // Without the thrower there is no team to compare with, so no avatar is chosen.
    if (!thrower) return;
    const Ref<AvatarBase> avatar = FindSeekTarget<AvatarBase>(
        dest, seekDetectionAngle, [&](AvatarBase& candidate) { return !thrower->IsMyTeam(candidate.CurrentTeam()); });
    if (!avatar) return;
    const Ref<Object> head = avatar->GetAimingTransform();
    seekTargetAimingTransform = head ? head : Ref<Object>(avatar->GetObject());
}

void Tomahawk::OnFrame() {
    if (!seekTargetAimingTransform || !IsMine() || !rb) return;
    const Vec3 dir = Normalized(seekTargetAimingTransform->Position() - Position());
    // The push is the part of the velocity that points at the target, times seekForce. At 10
    // metres a second and 60 degrees off, that part is 5, and the default of 7 makes it 35.
    rb->AddForce(Project(rb->Velocity(), dir) * seekForce);
}

void Tomahawk::OnCollisionEnter(const Collision& collision) {
    if (!GetObject().IsActive()) return;
    PlayBounceSound(collision, bounceSound, minCollisionVelocity, lastBounceSound);
    incoming.Stop(false);
    if (tracerFX) {
        Log::Info("Stop Launch VFX");
        EmitTrail(false);
    }
    if (isExploded) return;
    // Set at the contact, not when the message arrives, so that further contacts in between do not
    // ask for another burst.
    isExploded = true;
    StopSounds();
    CancelCalls(&Tomahawk::Explode);
    Explode();
    // Holds the axe where it struck until the burst message comes back.
    EnablePhysics(false);
}

bool Tomahawk::OnDamaged(DamageParams& /*dmg*/) {
    CancelCalls(&Tomahawk::Explode);
    Explode();
    return true;
}

void Tomahawk::Explode() {
    // Other clients' copies may also be struck or damaged, but only the owner's request counts, so
    // the room gets one attacker's name.
    if (!IsMine()) return;
    netView->Call(&Tomahawk::OnNetworkTomahawkMsg, To::AllViaServer, int(TomahawkMsg::Explode), attackerViewID, 0.0f);
}

void Tomahawk::OnNetworkTomahawkMsg(int msg, int ownerViewId, float /*delaySecs*/) {
    if (msg != int(TomahawkMsg::Explode)) return Log::Error("[Tomahawk] unhandled weapon message = {}", msg);
    OnExplode(ownerViewId);
}

void Tomahawk::OnExplode(int attackerViewId) {
    // The first burst switches the axe off or destroys it, so a second message stops here before
    // it can deal damage again.
    if (!netView || !GetObject().IsActive()) {
        return Log::Error("[Tomahawk] received OnExplode after the tomahawk was removed");
    }
    // With no target, OnFrame stops pushing.
    seekTargetAimingTransform = nullptr;
    ExplodeHere(impactFX, SplashOf(WeaponType::JawboneTomahawk, attackerViewId));
}

}  // namespace qh
