#pragma once

#include "game/core/lists/fast_list.h"
#include "game/hands/grabbable.h"

namespace qh {

class ActionFlow;
class Collider;

/// A playing card that lies in the level, to be picked up, held and thrown; it flies flat and spinning. Set up for it,
/// a card that was moved away from its place and dropped goes back there by itself, face down if asked.
class Card : public Grabbable {
public:
    static void Describe(Type<Card>& type);

    /// Every card's pick-up radius, in metres.
    static constexpr float overridePickupRadius = 0.1f;

    /// Takes the present place as the card's own, to which it returns once moved.
    void InitSpawnedCard(bool networkSpawned);
    /// The master removes every card that was made for the room.
    static void DespawnCards();

    bool IsGrabbable() const override;
    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;
    /// The owner sends it to all: back to its place, or, without `resetPosition`, still where it lies.
    void RespawnCard(bool resetPosition);
    /// The flow starts once, for the card's own collider only.
    void OnTriggerEnter(Collider& other) override;

    bool IsMoved() const { return moved; }
    bool WasPickedUp() const { return pickedUp; }
    Vec3 StartingPosition() const { return startingPosition; }

    bool respawnWhenMoved = false;
    float respawnDistance = 0.5f;  ///< metres from its place beyond which a dropped card returns
    float respawnTimeout = 2.0f;   ///< seconds after a drop before it returns even while still moving
    bool respawnFlipped = true;    ///< returns face down
    Ref<Object> respawnFXPrefab;
    SoundRef respawnSound;
    Ref<ActionFlow> triggerActions;
    Ref<ActionFlow> pickedUpActions;  ///< started the first time the local player holds it

private:
    void OnCreate() override;
    void OnDisable() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

    void MeasureSpin();
    void Fly();

    static inline FastList<Ref<Card>> networkSpawnedCards;

    Vec3 startingPosition = kZero;  ///< local
    Quat startingRotation = kIdentity;
    Ref<Object> startingParent;
    bool canTrigger = true;
    bool pickedUp = false;
    bool moved = false;
    float checkTime = 0.0f;        ///< game seconds
    float respawnTime = 0.0f;      ///< game seconds
    Vec3 angularVelocity = kZero;  ///< radians a second, measured while held
    Quat lastRotation = kIdentity;
};

}  // namespace qh
