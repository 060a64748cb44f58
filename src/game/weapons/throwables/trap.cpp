/*
 * Takes a trap from Idle through Armed, Activated and Explode to Destruct, with `state` as the
 * shared record that nearly every step tests first. A landing goes through TryToArm and Arm to
 * net_Arm, which carries the pose along with the change of state. A step or a shot then sends
 * Activated, whose animation leads to Explode. Messages end in OnNetworkTrapMsg, which stores the
 * new state before it runs that state's effects. From the blast on, OnFrame on the master repeats
 * the damage until `dotTimer` and then sends Destruct.
 */
#include "game/weapons/throwables/trap.h"

#include "engine/animation/animator.h"
#include "engine/navigation/navigation.h"
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/render/components/renderer.h"
#include "engine/render/effects/particle_system.h"
#include "game/avatar/avatar_base.h"
#include "game/hands/hand.h"
#include "game/match/game_mode.h"
#include "game/presentation/effects/fx_manager.h"

namespace qh {
namespace {

constexpr AnimatorId kIdle = "Idle";
constexpr AnimatorId kIdleLeft = "IdleLeft";
constexpr AnimatorId kArm = "Arm";
constexpr AnimatorId kTrigger = "Trigger";
constexpr float kSteepestArmingCosine = 0.5f;  ///< 60 degrees from level

// Used both for what may set a trap off and for what the blast hurts, so in these two modes
// avatars can do neither.
bool AvatarsAllowed() {
    const GameModeType mode = GameMode::CurrentGameType();
    return mode != GameModeType::Horde && mode != GameModeType::Survival;
}

const Curve& FullDamage() {
    static const Curve full = Curve::Constant(0.0f, 1.0f, 1.0f);
    return full;
}

}  // namespace

void Trap::Describe(Type<Trap>& type) {
    QH_FIELDS(type.Base<Throwable>(), weaponType, damage, splashDamageRadius, explosionForce, damageOverTimeDuration,
              damageRate, layerMask, heightOffset, autoDestroySecs, maxDistanceFromNavMesh, triggerLayerMask, explodeFX,
              lingerFX, armedFX, armSound, armSoundLoop, bounceSound, triggerSound, minCollisionVelocity);
    // Content calls these three by name, so renaming one breaks that content even though the code
    // still compiles.
    QH_METHODS(type, OnArmed, Explode, Disarm)
        // The copy that lands arms it, any copy that is shot sets it off, and the master ends it.
        .Remote("net_Arm", &Trap::net_Arm, Sender::Anyone)
        .Remote("OnNetworkTrapMsg", &Trap::OnNetworkTrapMsg, Sender::Anyone);
}

void Trap::OnCreate() {
    Throwable::OnCreate();
    animator = GetComponentInChildren<Animator>();
    // Inactive objects are searched too, because the armed effect may be switched off until the
    // trap arms.
    if (armedFX) armedParticle = armedFX->GetComponentInChildren<ParticleSystem>(Inactive::Include);
    if (animator) animator->Play(kIdle);
}

void Trap::OnDisable() {
    Throwable::OnDisable();
    if (lingerFXObject) FXManager::EndFX(lingerFXObject);
    // Forgetting the effect keeps a second disable from ending it again.
    lingerFXObject = nullptr;
}

// Sets the state directly and sends nothing, since it also serves as the handler of the Idle
// message on each copy. The pending calls must go, or a blast or removal from the last use could
// strike the next one.
void Trap::ResetThrowable() {
    lastBounceSound = 0.0f;
    attackerViewID = 0;
    state = TrapMsg::Idle;
    allowPickup = true;
    CancelCalls(&Trap::Explode);
    CancelCalls(&Trap::RemoveWhenPeriodIsOver);
    StopSounds();
    if (animator) animator->Play(kIdle);
}

void Trap::StopSounds() {
    armLoop.Stop(false);
}

void Trap::Send(TrapMsg msg) {
    // With no net view the handler runs at once, so a local trap follows the same path as a
    // networked one.
    if (!netView) return OnNetworkTrapMsg(int(msg));
    netView->Call(&Trap::OnNetworkTrapMsg, To::All, int(msg));
}

void Trap::OnNetworkTrapMsg(int msg) {
    // Repeats are dropped here: if a step and a shot both send Activated, the second equals the
    // state and does not restart the animation.
    if (!GetObject().IsActive() || msg == int(state)) return;
    state = TrapMsg(msg);
    switch (state) {
        case TrapMsg::Idle: return ResetThrowable();
        case TrapMsg::Armed:
            if (animator) animator->Play(kArm);
            return;
        case TrapMsg::Activated: return OnActivated();
        case TrapMsg::Explode: return OnExplode();
        case TrapMsg::Destruct: return OnDestruct();
        default: return Log::Error("[Trap] unhandled weapon message = {}", msg);
    }
}

void Trap::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    if (attachPoint) TakeOverOnFirstPersonGrab(attachPoint);
    Throwable::AttachTo(owner, attachPoint);
    if (IsMine() && owner) attackerViewID = owner->ViewID();
    // A trap that is in no hand gets the plain idle, as does one in the right hand.
    if (animator) animator->Play(currentHand && currentHand->leftHand ? kIdleLeft : kIdle);
}

void Trap::DetachFrom(Ref<AttachPoint> attachPoint) {
    if (!attachPoint) return;
    GetObject().SetLocalScale(kOne);
    Throwable::DetachFrom(attachPoint);
    SettleAfterRelease();
    if (autoDestroySecs > 0.0f) CallAfter(autoDestroySecs, &Trap::DelayedAutoDestroy);
}

// A new grab does not cancel the timer, so the test is made when it fires: a trap that is held by
// then, or has armed, stays.
void Trap::DelayedAutoDestroy() {
    if (!currentHand && state == TrapMsg::Idle) Destruct();
}

void Trap::OnCollisionEnter(const Collision& collision) {
    if (!GetObject().IsActive()) return;
    PlayBounceSound(collision, bounceSound, minCollisionVelocity, lastBounceSound);
    TryToArm(collision);
}

// The first touch may fail the tests in TryToArm, on a steep face for example, so a lasting
// contact is tried again.
void Trap::OnCollisionStay(const Collision& collision) {
    if (GetObject().IsActive()) TryToArm(collision);
}

void Trap::TryToArm(const Collision& collision) {
    // Once it has armed, what it rests on must not arm it again over a later state.
    if (state != TrapMsg::Idle || currentAttachPoint || collision.Contacts().empty()) return;
    const ContactPoint& contact = collision.Contacts().front();
    // For a unit normal this is the cosine of the slope: 45 degrees gives about 0.71 and passes,
    // exactly 60 gives 0.5 and is refused, and a wall gives 0.
    if (Dot(contact.normal, kUp) <= kSteepestArmingCosine) return;
    if (!Navigation::SamplePosition(contact.point, maxDistanceFromNavMesh)) return;

    allowPickup = false;
    // Physics goes off before the pose is set, so that the trap is not pushed away from where it
    // is placed.
    EnablePhysics(false);
    // The turn is added to the present rotation, tipping the trap's up axis onto the normal
    // instead of giving it a fresh orientation.
    GetObject().SetPose(contact.point + contact.normal * heightOffset,
                        FromToRotation(GetObject().Up(), contact.normal) * Rotation());
    Arm();
}

void Trap::Arm() {
    if (state == TrapMsg::Armed) return;
    if (!netView) return net_Arm(Position(), Rotation());
    netView->Call(&Trap::net_Arm, To::All, Position(), Rotation());
}

void Trap::net_Arm(Vec3 position, Quat rotation) {
    if (!IsFinite(position) || !IsFinite(rotation)) return;
    GetObject().SetPose(position, Normalized(rotation));
    // Handled locally, because net_Arm itself already runs on each client; a Send here would have
    // every copy broadcast the change again.
    OnNetworkTrapMsg(int(TrapMsg::Armed));
}

void Trap::OnArmed() {
    armSound.PlayAt(Position());
    if (armSoundLoop) armLoop.Play(armSoundLoop, GetObject());
    if (!armedParticle) return;
    // OnExplode turns emission off, so a trap that is used again needs it back on before it plays.
    armedParticle->emissionEnabled = true;
    armedParticle->Play();
}

void Trap::OnTriggerEnter(Collider& other) {
    if (!Network::IsMasterClient() || state != TrapMsg::Armed || !IsValidActivator(other)) return;
    Send(TrapMsg::Activated);
}

// The avatar is looked for among the parents, since the collider that enters may belong to a part
// of the body.
bool Trap::IsValidActivator(const Collider& collider) const {
    if (!triggerLayerMask.Has(collider.GetObject().GetLayer())) return false;
    return AvatarsAllowed() || !collider.GetComponentInParent<AvatarBase>();
}

// The amount of damage is ignored: any hit on an armed trap sets it off. In other states the hit
// has no effect and the answer is false.
bool Trap::OnDamaged(DamageParams& /*dmg*/) {
    if (state != TrapMsg::Armed) return false;
    Send(TrapMsg::Activated);
    return true;
}

// Nothing is hurt yet; the damage waits for Explode, so the trigger animation can play first.
void Trap::OnActivated() {
    CancelCalls(&Trap::Explode);
    StopSounds();
    if (animator) animator->Play(kTrigger);
    if (triggerSound) triggerSound.PlayAt(Position());
}

void Trap::Explode() {
    if (state != TrapMsg::Explode) Send(TrapMsg::Explode);
}

void Trap::OnExplode() {
    if (!netView) return Log::Error("[Trap] received OnExplode after the trap was removed");
    if (armedParticle) {
        armedParticle->Stop();
        armedParticle->emissionEnabled = false;
    }
    // With a duration of 1 and a rate of 0.2, the blast hurts at once and then at most four times
    // more, each a little over 0.2 seconds after the last. With 80 damage, a victim who stays can
    // take 400. A duration of 0 leaves the first hurt alone.
    dotTimer = Time::Now() + damageOverTimeDuration;
    damageTimer = Time::Now() + damageRate;
    StartImpactFX(explodeFX, Position(), kUp, true);
    if (lingerFX) {
        lingerFXObject = FXManager::StartFX(lingerFX, Position(), Rotation(), nullptr, damageOverTimeDuration);
        if (lingerFXObject) lingerFXObject->SetLocalScale(Vec3(splashDamageRadius));
    }
    ApplyTrapDamage();
}

void Trap::ApplyTrapDamage() {
    // OnExplode runs on each client, so without this test a victim would be hurt once per client.
    if (!Network::IsMasterClient()) return;
    const bool avatarsAllowed = AvatarsAllowed();
    ApplySplash({.weapon = weaponType,
                 .attackerViewId = attackerViewID,
                 .damage = damage,
                 .radius = splashDamageRadius,
                 .falloff = FullDamage(),
                 .force = explosionForce,
                 .layers = layerMask,
                 .triggers = Triggers::Ignore,
                 .spare = [avatarsAllowed](const Damageable& victim) {
                     return !avatarsAllowed && victim.GetComponent<AvatarBase>() != nullptr;
                 }});
}

void Trap::OnFrame() {
    if (!Network::IsMasterClient()) return;
    if (state == TrapMsg::Explode) {
        if (Time::Now() < dotTimer) {
            if (Time::Now() > damageTimer) {
                // Counted from now and not from the missed time, so a frame of 0.5 seconds costs
                // one hurt at a rate of 0.2, with no catching up.
                damageTimer = Time::Now() + damageRate;
                ApplyTrapDamage();
            }
        } else {
            Destruct();
        }
    }
    // Applies in any state, so a trap still lying idle or armed goes when the match ends.
    if (!GameMode::MatchInProgress()) Destruct();
}

void Trap::Destruct() {
    if (state != TrapMsg::Destruct) Send(TrapMsg::Destruct);
}

// Each client measures the period from its own blast. If that came at 10.3 with a duration of 1, a
// Destruct at 11.2 hides the trap for the last 0.1 seconds. A trap that never blasted has a
// `dotTimer` of 0 and goes at once.
void Trap::OnDestruct() {
    if (!GameMode::MatchInProgress() || Time::Now() >= dotTimer) return RemoveAfterUse();
    // Its own damage period here has not ended: it hides until then, and then goes.
    for (const Ref<Renderer>& renderer : GetComponentsInChildren<Renderer>()) renderer->SetEnabled(false);
    CallAfter(dotTimer - Time::Now(), &Trap::RemoveWhenPeriodIsOver);
}

void Trap::Disarm() {
    if (state != TrapMsg::Idle) Send(TrapMsg::Idle);
}

void Trap::RemoveWhenPeriodIsOver() {
    // During the wait the trap may have been reset or deactivated, and must then not be removed.
    if (state == TrapMsg::Destruct && GetObject().IsActive()) RemoveAfterUse();
}

}  // namespace qh
