/*
 * Moves an item through hand, flight and removal. While it is held, each physics step samples the
 * hand's motion; a release passes the spin to the body and keeps the colliders off for a moment,
 * while a launch moves the item along an arc by itself. Attaching, detaching and launching each
 * stop the routines of the state before, so that two never move one item. After a release, a copy
 * may follow its owner's stream until this client inherits the item.
 */
#include "game/weapons/throwables/throwable.h"

#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigid_body.h"
#include "game/core/pools/object_pool.h"
#include "game/presentation/effects/fx_manager.h"

namespace qh {
namespace {

constexpr float kSecsBetweenBounceSounds = 0.25f;
constexpr float kLoudestBounceSpeed = 15.0f;  ///< metres a second
constexpr float kSilentBounceShare = 0.25f;
constexpr float kSecsToTakeOver = 2.0f;  ///< after a thrower leaves, for the room to hand their item on

}  // namespace

bool AttachedSound::Play(SoundRef sound, Object& at, float volume) {
    emitter = sound.PlayAt(at.Position(), {.volume = volume});
    if (emitter < 0) return false;
    Sounds::Attach(emitter, at);
    return true;
}

bool AttachedSound::IsPlaying() const {
    return emitter >= 0 && Sounds::IsPlaying(emitter);
}

void AttachedSound::Stop(bool fade) {
    // Stopping twice, or before anything has played, does nothing, because -1 marks that there is
    // no emitter.
    if (emitter < 0) return;
    Sounds::Detach(emitter);
    if (fade) {
        Sounds::FadeOut(emitter, SoundRef::kFadeOutSecs);
    } else {
        Sounds::Stop(emitter);
    }
    emitter = -1;
}

void Throwable::Describe(Type<Throwable>& type) {
    QH_FIELDS(type.Base<Grabbable>(), inheritVelocity, inheritAngularVelocity, velocityInterpolationSpeed,
              maxQueuedFrames, reenableCollidersAfterThrow);
}

void Throwable::OnCreate() {
    Grabbable::OnCreate();
    rb = GetComponent<RigidBody>();
    for (const Ref<Collider>& collider : GetComponentsInChildren<Collider>()) {
        // Colliders that are off at creation are left out, so the end of a throw does not switch
        // them on.
        if (collider->IsEnabled()) colliders.push_back(collider);
    }
}

void Throwable::OnEnable() {
    Grabbable::OnEnable();
    followsOwnersStream = false;
    // This is virtual, so a derived item's own reset runs at each enabling, also when the object
    // is used again.
    ResetThrowable();
}

void Throwable::ResetThrowable() {
    if (rb) {
        EnablePhysics(false);
        rb->SetVelocity(kZero);
        rb->SetAngularVelocity(kZero);
    }
    angularVelocity = kZero;
    lastPosition = kZero;
    lastRotation = kIdentity;
    reenableCollidersAfterThrow = true;
    velocityQueue.Clear();
}

void Throwable::EnablePhysics(bool enable) {
    if (!rb) return;
    rb->SetKinematic(!enable);
    // Held or flying an arc, it is moved by hand and must still sweep what it passes.
    rb->continuous = true;
}

void Throwable::EnableColliders(bool enable) {
    for (const Ref<Collider>& collider : colliders) {
        if (collider) collider->SetEnabled(enable);
    }
}

void Throwable::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    Grabbable::AttachTo(owner, attachPoint);
    EnablePhysics(false);
    // Sampling starts from the pose in the hand, so the first sample does not count the way there
    // as speed.
    lastPosition = Position();
    lastRotation = Rotation();
    angularVelocity = kZero;
    StopRoutines();
    // The stopped routine no longer gets to clear this itself.
    releasing = false;
    followsOwnersStream = false;
}

void Throwable::OnPhysicsStep() {
    if (!currentHand) return;
    if (inheritVelocity != 0.0f) {
        // With a step of 0.02 seconds, 0.1 metres moved counts as 5 metres a second.
        QueueVelocity((Position() - lastPosition) / Time::kPhysicsStep);
        lastPosition = Position();
    }
    if (inheritAngularVelocity != 0.0f) {
        // This is the turn since the last step, in world axes. Nine degrees in 0.02 seconds make
        // 450 degrees, or about 7.85 radians, a second.
        const AngleAndAxis delta = ToAngleAxis(Rotation() * Inverse(lastRotation));
        const Vec3 target = delta.axis * delta.angle * kDegToRad / Time::kPhysicsStep;
        angularVelocity = Interpolate(angularVelocity, target);
        lastRotation = Rotation();
    }
}

void Throwable::QueueVelocity(Vec3 velocity) {
    // The oldest sample makes room, so the queue keeps the latest six by default.
    if (velocityQueue.Count() >= maxQueuedFrames) velocityQueue.RemoveAt(0);
    velocityQueue.Add(velocity);
}

Vec3 Throwable::Interpolate(Vec3 v, Vec3 target) const {
    if (velocityInterpolationSpeed <= 0.0f) return target;
    // At the default speed of 25, a delta of 0.02 seconds closes half the gap to the target on
    // each call.
    return Lerp(v, target, Time::Delta() * velocityInterpolationSpeed);
}

void Throwable::DetachFrom(Ref<AttachPoint> attachPoint) {
    Grabbable::DetachFrom(attachPoint);
    EnablePhysics(true);
    if (rb) rb->SetAngularVelocity(angularVelocity * inheritAngularVelocity);
    StopRoutines();
    StartRoutine(Throw());
}

// The colliders stay off for two physics steps, so that the item can leave the hand without
// striking it. If reenableCollidersAfterThrow is false by then, they remain off.
Routine Throwable::Throw() {
    releasing = true;
    EnableColliders(false);
    co_await NextPhysicsStep();
    co_await NextPhysicsStep();
    releasing = false;
    if (reenableCollidersAfterThrow) EnableColliders(true);
}

void Throwable::Launch(Ref<AttachPoint> attachPoint, float firingAngle, float gravity, Vec3 targetPos,
                       bool enablePhysicsAfterThrow) {
    // The base is called directly, so neither the physics nor the collider pause of a hand throw
    // starts.
    Grabbable::DetachFrom(attachPoint);
    EnablePhysics(false);
    StopRoutines();
    releasing = false;
    StartRoutine(ThrowToTarget(firingAngle, gravity, targetPos, enablePhysicsAfterThrow));
}

Routine Throwable::ThrowToTarget(float firingAngle, float gravity, Vec3 targetPos, bool enablePhysicsAfterThrow) {
    const float distance = Distance(Position(), targetPos);
    const float angle = firingAngle * kDegToRad;
    // This is the range formula of a throw, solved for speed. For 10 metres at 45 degrees and a
    // gravity of 10 it gives 10 metres a second, of which 7.07 go forward, and a flight of 1.41
    // seconds.
    const float speed = std::sqrt(distance / (std::sin(2.0f * angle) / gravity));
    const float forwardSpeed = speed * std::cos(angle);
    const float upSpeed = speed * std::sin(angle);
    const float flightSecs = distance / forwardSpeed;
    // The arc is flown in the item's own frame, so it must face the target first; toward a higher
    // target the whole arc tilts with the line.
    GetObject().SetRotation(LookRotation(targetPos - Position()));

    for (float t = 0.0f; t < flightSecs;) {
        const float dt = Time::Delta();
        GetObject().SetPosition(Position() + Rotation() * Vec3(0.0f, (upSpeed - gravity * t) * dt, forwardSpeed * dt));
        t += dt;
        // A frame without elapsed time would divide by zero.
        if (enablePhysicsAfterThrow && dt > 0.0f) {
            QueueVelocity((Position() - lastPosition) / dt);
            lastPosition = Position();
        }
        co_await NextFrame();
    }
    if (!enablePhysicsAfterThrow) co_return;

    EnablePhysics(true);
    Vec3 sum = kZero;
    for (int i = 0; i < std::min(maxQueuedFrames, velocityQueue.Count()); ++i) sum += velocityQueue[i];
    // Over the capacity, not the samples, so a short flight leaves the arc slower than it flew.
    const Vec3 average = maxQueuedFrames > 0 ? sum / float(maxQueuedFrames) : kZero;
    if (!rb) co_return;
    // Three samples of 8 metres a second over a capacity of six average 4; halved and nudged
    // forward, the item leaves at about 2.1.
    rb->SetVelocity(average * 0.5f + Forward() * 0.1f);
    rb->SetAngularVelocity(angularVelocity * inheritAngularVelocity);
}

void Throwable::TakeOverOnFirstPersonGrab(Ref<AttachPoint> attachPoint) const {
    if (!attachPoint || !netView) return;
    const AttachPointType type = attachPoint->pointType;
    if (type != AttachPointType::FirstPersonRightHand && type != AttachPointType::FirstPersonLeftHand) return;
    // A scene view is taken over even if it already counts as this client's.
    if (!netView->IsMine() || netView->IsSceneView()) netView->TakeOver();
}

void Throwable::SettleAfterRelease(bool keepPhysics) {
    if (!keepPhysics && !IsMine()) {
        EnablePhysics(false);
        // Remembered so that OnThrowerLeft knows to switch the physics back on if this client
        // inherits the item.
        followsOwnersStream = true;
    }
    rigidBodySyncing = false;
}

// A scene or room item goes back to the master when its taker leaves; what the leaver made goes with them. A copy
// that only followed the thrower's stream would hang where the stream stopped, and nobody would time its blast.
void Throwable::OnPlayerLeftRoom(NetPlayer& leaver) {
    if (!netView || netView->Owner() != &leaver || currentAttachPoint || !GetObject().IsActive()) return;
    StartRoutine(AwaitLeaversItem());
}

Routine Throwable::AwaitLeaversItem() {
    // The room tells of the new owner after the leave.
    for (const float until = Time::Now() + kSecsToTakeOver; !IsMine() && Time::Now() < until;) co_await NextFrame();
    // Someone may have picked it up during the wait. Clients that did not become the owner end
    // here without doing anything.
    if (IsMine() && !currentAttachPoint) OnThrowerLeft();
}

void Throwable::OnThrowerLeft() {
    if (std::exchange(followsOwnersStream, false)) EnablePhysics(true);
}

bool Throwable::PlayBounceSound(const Collision& collision, SoundRef sound, float minCollisionVelocity,
                                float& lastBounceSound, bool asItem) {
    const float speed = Length(collision.relativeVelocity);
    if (!GetObject().IsActive() || speed <= minCollisionVelocity) return false;
    if (Time::Now() <= lastBounceSound + kSecsBetweenBounceSounds) return false;
    // For a sound of volume 1, a hit at 3.75 metres a second gives 0 and one at 9.375 gives 0.5.
    const float volume = InverseLerp(kSilentBounceShare, sound.Volume(), speed / kLoudestBounceSpeed);
    if (asItem) {
        PlaySoundAt(sound, Position(), volume, SoundPriority::High);
    } else {
        sound.PlayAt(Position(), {.volume = volume});
    }
    lastBounceSound = Time::Now();
    return true;
}

void Throwable::StartImpactFX(std::span<const ImpactDef> choices, Vec3 hitPoint, Vec3 hitNormal, bool atOwnPose) const {
    const ImpactDef* impact = ImpactDef::PickFrom(choices);
    if (!impact) return;
    impact->soundFX.PlayAt(Position());
    if (impact->spawnFxAtImpactPos && !atOwnPose) {
        FXManager::StartFX(impact->fxPrefab, hitPoint, FromToRotation(kBack, -hitNormal));
    } else {
        FXManager::StartFX(impact->fxPrefab, Position(), Rotation());
    }
}

void Throwable::RemoveAfterUse() {
    // Out of any hand first, so that nobody goes on holding what has gone; every client does this alike.
    const bool wasQuiet = std::exchange(inhibitSendNetworkUpdates, true);
    // Calling the base skips the derived releases, which would throw the item again.
    Grabbable::DetachFrom(currentAttachPoint);
    inhibitSendNetworkUpdates = wasQuiet;
    OnPreDestroy();
    // An item without a view exists only here and goes back to the pool. With one, the owner
    // destroys it for the room, and any other client just hides its copy, which makes late burst
    // messages fail their active test.
    if (!netView) return ObjectPool::Release(GetObject());
    if (IsMine() && Network::InRoom()) return Network::Destroy(GetObject());
    netView->Register();
    GetObject().SetActive(false);
}

}  // namespace qh
