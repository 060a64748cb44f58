/*
 * Lets a card be held, thrown so that it planes, and brought back when it ends up too far from its
 * place. While it is held, the owner measures its spin, and letting go passes that spin to the
 * body and sets two deadlines. From then on the owner checks each frame whether the card should
 * return or settle, and tells everyone through RespawnCard. The moved flag opens that check on
 * release and closes it on the next grab or respawn.
 */
#include "game/match/score/card.h"

#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/time.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/presentation/effects/fx_manager.h"

namespace qh {
namespace {

/// Above this squared speed, in (m/s)², a card in flight planes.
constexpr float kPlaningSpeedSquared = 3.0f;
/// Below this squared speed a card counts as at rest.
constexpr float kRestingSpeedSquared = 0.01f;
constexpr float kRespawnFXSecs = 2.0f;
/// A returned card lies this much above its place, so that it does not start inside what it lay on.
constexpr Vec3 kReturnLift{0.0f, 0.01f, 0.0f};

}  // namespace

void Card::Describe(Type<Card>& type) {
    QH_FIELDS(type.Base<Grabbable>(), respawnWhenMoved, respawnDistance, respawnTimeout, respawnFlipped,
              respawnFXPrefab, respawnSound, triggerActions, pickedUpActions);
    // Sending is left to the owner, which fits OnFrame, where only the owner makes the call.
    type.Remote("RespawnCard", &Card::RespawnCard, Sender::Owner);
}

void Card::OnCreate() {
    Grabbable::OnCreate();
    pickupRadius = overridePickupRadius;
    if (rb) rb->SetKinematic(true);
    InitSpawnedCard(false);
}

void Card::OnDisable() {
    Grabbable::OnDisable();
    EnableSync(false);
}

void Card::InitSpawnedCard(bool networkSpawned) {
    if (respawnWhenMoved) {
        // The pose is kept relative to the parent, so a card on a moving object returns to its
        // place on that object.
        startingPosition = GetObject().LocalPosition();
        startingRotation = GetObject().LocalRotation();
    }
    startingParent = GetObject().Parent();
    if (networkSpawned) networkSpawnedCards.AddUnique(this);
}

void Card::DespawnCards() {
    if (!Network::IsMasterClient()) return;
    // Works on a copy, as destroying a card may change the shared list.
    const FastList<Ref<Card>> cards = networkSpawnedCards;
    for (const Ref<Card>& card : cards) {
        if (card) card->DestroyItem();
    }
}

bool Card::IsGrabbable() const {
    if (!GetObject().IsActive() || currentHand || !netView) return false;
    const Ref<Object> parent = GetObject().Parent();
    return !parent || !parent->GetComponentInParent<AvatarPlayer>();
}

void Card::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    if (triggerActions) triggerActions->StopActions();
    Grabbable::AttachTo(owner, attachPoint);
    if (!currentAttachPoint) return;
    canTrigger = false;
    moved = false;
    // Without this starting value the first measurement would include turning from before the
    // grab.
    lastRotation = Rotation();
    if (currentAttachPoint->IsFirstPerson() && !pickedUp) {
        if (pickedUpActions) pickedUpActions->StartActions();
        // Once set, later first-person grabs do not start the flow again.
        pickedUp = true;
    }
}

void Card::DetachFrom(Ref<AttachPoint> attachPoint) {
    Grabbable::DetachFrom(attachPoint);
    moved = true;
    if (rb) rb->SetAngularVelocity(angularVelocity);
    // With a timeout of 10 seconds nothing is checked for the first 5. After that a distant card
    // returns as soon as it rests, and after 10 even while moving.
    checkTime = Time::Now() + respawnTimeout * 0.5f;
    respawnTime = Time::Now() + respawnTimeout;
}

void Card::OnTriggerEnter(Collider& other) {
    if (!canTrigger || !triggerActions || &other != GetComponent<Collider>().Get()) return;
    triggerActions->StartActions();
    canTrigger = false;
}

void Card::OnPhysicsStep() {
    if (!IsMine()) return;
    if (currentAttachPoint) {
        MeasureSpin();
    } else if (rb && !rb->IsKinematic()) {
        Fly();
    }
}

void Card::MeasureSpin() {
    const float step = Time::Delta();
    const Quat rotation = Rotation();
    if (step > 0.0f) {
        const AngleAndAxis turn = ToAngleAxis(rotation * Inverse(lastRotation));
        // Turns degrees per step into radians per second: 9 degrees in 0.02 s gives about 7.85.
        const Vec3 spin = turn.axis * (turn.angle * (kPi / 180.0f) / step);
        // The weight depends on the step: at 1/120 s the new spin counts half, at 1/60 s it
        // replaces the old one.
        angularVelocity = Lerp(angularVelocity, spin, step * 60.0f);
    }
    lastRotation = rotation;
}

void Card::Fly() {
    const Vec3 velocity = rb->Velocity();
    if (SqrLength(velocity) <= kPlaningSpeedSquared) return;
    const Vec3 up = GetObject().Up();
    const float along = Dot(velocity, up);
    // Acts only when the card moves against its own up direction, and takes away half of that
    // part: -2 m/s along up gets a push of +1.
    if (along < 0.0f) rb->AddForce(-0.5f * along * up, ForceMode::VelocityChange);
    rb->SetVelocity(rb->Velocity() * 0.98f);
}

void Card::OnFrame() {
    if (!IsMine() || !moved || !respawnWhenMoved || currentAttachPoint || Time::Now() <= checkTime || !HasView()) {
        return;
    }
    // Brought into the starting parent's space, because the recorded position is local to it.
    const Vec3 position = startingParent ? startingParent->InverseTransformPoint(Position()) : Position();
    const float distance = Length(position - startingPosition);
    const bool resting = !rb || SqrLength(rb->Velocity()) < kRestingSpeedSquared;
    if (distance > respawnDistance && (Time::Now() > respawnTime || resting)) {
        netView->Call(&Card::RespawnCard, To::All, true);
    } else if (!rb || rb->IsSleeping()) {
        // Here the card has gone to sleep near enough to its place, so it is only settled where it
        // lies.
        netView->Call(&Card::RespawnCard, To::All, false);
    }
}

void Card::RespawnCard(bool resetPosition) {
    if (resetPosition) {
        // The parent comes first, since the pose set below is relative to it.
        if (startingParent) GetObject().SetParent(startingParent, Keep::LocalPose);
        Quat rotation = startingRotation;
        if (respawnFlipped) rotation = rotation * AngleAxis(180.0f, kForward);
        GetObject().SetLocalPose(startingPosition + kReturnLift, rotation);
        // The desired pose follows the new one, so that nothing steering by it draws the card
        // back.
        desiredPos = Position();
        desiredRot = Rotation();
        FXManager::StartFX(respawnFXPrefab, Position(), Rotation(), nullptr, kRespawnFXSecs);
        respawnSound.PlayAt(Position());
    }
    desiredVel = kZero;
    desiredAngVel = kZero;
    if (rb) {
        rb->SetVelocity(kZero);
        rb->SetAngularVelocity(kZero);
        // A kinematic body is also skipped by the flight step until it is released again.
        rb->SetKinematic(true);
        rb->Sleep();
    }
    // Left set, this would make the owner send the call again on later frames.
    moved = false;
}

}  // namespace qh
