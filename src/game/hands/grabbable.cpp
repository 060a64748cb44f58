/*
 * Runs an item's life on one client: entering and leaving AllItems, being found by a hand,
 * attaching, letting go and bobbing after a drop. AttachTo and DetachFrom change the attach point,
 * the rigid body, the streaming and the highlight together, then raise OnItemPickedUp.
 * currentAttachPoint decides whether an item counts as held. For a pooled item, the scene pool
 * decides whether enabling or disabling it means that it enters or leaves play.
 */
#include "game/hands/grabbable.h"

#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_base.h"
#include "game/core/pools/scene_pool.h"
#include "game/hands/hand.h"
#include "game/presentation/effects/item_highlight.h"
#include "game/presentation/visibility/cullable_object.h"

namespace qh {

void Grabbable::Describe(Type<Grabbable>& type) {
    QH_FIELDS(type.Base<BaseNetworkObject>(), handPose, allowPickup, pickupRadius, allowDropBobbing, bobbingLoopTime,
              bobbingHeight, bobbingBaseHeight, rigidBodySyncing, syncInitialPositions, bufferedMessages);
    type.Remote("OnNetworkAttach", &Grabbable::OnNetworkAttach, Sender::Anyone)  // see MayAttachTo
        .Remote("SyncInitialPositions", &Grabbable::SyncInitialPositions, Sender::Owner)
        .Remote("OnNetworkDestroy", &Grabbable::OnNetworkDestroy, Sender::Anyone);
}

void Grabbable::OnCreate() {
    BaseNetworkObject::OnCreate();
    rb = GetComponent<RigidBody>();
    if (netView) {
        EnableSync(true);
    } else if (!localOnly) {
        Log::Error("[Grabbable] {} needs a NetView", Name());
    }
    cullableObject = GetComponent<CullableObject>();
    itemHighlight = GetComponentInChildren<ItemHighlight>();
    handle = GetObject().Find("handle");
    thirdPersonHandle = GetObject().Find("thirdPersonHandle");
    if (rb) return;

    // Without a rigid body there are no velocities to stream and no rest to wait for, so both
    // options go off. The exchange hands back the old setting, so the error appears only where
    // bobbing was asked for.
    rigidBodySyncing = false;
    if (std::exchange(allowDropBobbing, false)) {
        Log::Error("Grabbable EXCEPTION - allowDropBobbing with no rigidbody: {}", Name());
    }
}

void Grabbable::OnEnable() {
    // While the pool fills, objects are enabled without being in play. The item only remembers its
    // pool here, and joins the list on a later enable.
    if (ScenePool::isInitializing) {
        isScenePoolObject = true;
        cachedScenePool = ScenePool::Instance();
        return;
    }
    if (!ShouldAddToItemsList()) return;
    // The flag pairs each AddListener with one RemoveListener, even if the item is enabled twice
    // without having left play in between.
    if (!std::exchange(isActiveNetworkTarget, true)) {
        Network::Client().AddListener(this);
        if (netView) netView->Register();
        destroyPending = false;
    }
    AllItems.AddUnique(this);
}

void Grabbable::OnDisable() {
    if (ScenePool::isInitializing || !ShouldRemoveFromItemsList()) return;
    if (std::exchange(isActiveNetworkTarget, false)) {
        Network::Client().RemoveListener(this);
        destroyPending = false;
        OnPreDestroy();
    }
    AllItems.RemoveFast(this);
}

bool Grabbable::ShouldAddToItemsList() const {
    return !cachedScenePool || cachedScenePool->IsActive(GetObject());
}

// A pooled item that is merely switched off stays listed and keeps listening. It leaves once the
// pool has released it, or when its destruction is under way.
bool Grabbable::ShouldRemoveFromItemsList() const {
    return !cachedScenePool || cachedScenePool->IsReleased(GetObject()) || destroyPending;
}

// This can run more than once for one removal, from ReleaseItem and again from OnDisable or
// OnDestroy, so an override has to bear repetition.
void Grabbable::OnPreDestroy() {
    AllItems.RemoveFast(this);
    Sounds::StopUnder(GetObject());
}

void Grabbable::OnLateFrame() {
    // An item with a parent gets its pose from there, and the stream would pull against it.
    // Bobbing runs on the owner only; other clients see it through the stream.
    if (!GetObject().Parent()) FollowStream();
    if (allowDropBobbing && rb && IsMine()) UpdateBobbing();
}

Ref<Grabbable> Grabbable::FindClosestForPickup(Ref<Object> handTransform, float sqrPickupRange) {
    if (!handTransform) return nullptr;
    // The loop below uses each item without a null check, so dead entries have to go first.
    AllItems.RemoveNulls();
    Ref<Grabbable> closest;
    float closestSqrDistance = kInfinity;
    for (const Ref<Grabbable>& item : AllItems) {
        if (!item->IsGrabbable() || item->IsHolstered()) continue;
        // The argument is already squared, the item's radius is not: 0.25 m becomes 0.0625, so a
        // hand 0.3 m away (0.09) is out of reach.
        const float sqrRange = sqrPickupRange > 0.0f ? sqrPickupRange : Square(item->pickupRadius);
        const float sqrDistance = SqrDistance(handTransform->Position(), item->PickupPosition());
        if (sqrDistance < sqrRange && sqrDistance < closestSqrDistance) {
            closest = item;
            closestSqrDistance = sqrDistance;
        }
    }
    return closest;
}

Vec3 Grabbable::PickupPosition() const {
    if (cullableObject) return cullableObject->Position();
    return handle ? handle->Position() : Position();
}

bool Grabbable::IsGrabbable() const {
    return allowPickup && !GameManager::IsPaused() && GetObject().IsActive() && !currentAttachPoint && netView;
}

AttachPointType Grabbable::PointType() const {
    return currentAttachPoint ? currentAttachPoint->pointType : AttachPointType::Undefined;
}

void Grabbable::AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    if (!attachPoint) return Log::Error("[Grabbable] Attaching to a null attach point: {}", Name());
    // The old point must let go while the fields still name it and its owner, since DetachFrom
    // announces with them. It also restores interpolation, so the value saved below is the item's
    // own.
    Detach();
    currentAttachPoint = attachPoint;
    currentOwner = owner;
    attachPoint->Attach(*this);
    // The hand is looked up among the parents, so this works only after Attach has put the item
    // under its point.
    currentHand = GetComponentInParent<Hand>();
    if (rb) {
        rb->SetKinematic(true);
        previousInterpolation = std::exchange(rb->interpolate, false);
        bobbingTween.Cancel();
        bobbingState = BobbingState::Disabled;
    }
    // Or a drop would show it where it lay before, until the stream caught up.
    receivedData = false;

    Announce(true, attachPoint);
    // While held, the item follows its holder on every client, and its own pose need not be
    // streamed.
    EnableSync(false);
    if (itemHighlight) itemHighlight->SetEnableGazeHighlight(false);
    // Raised last, so that listeners see the owner, point and hand already set.
    OnItemPickedUp.Raise(*this, true);
}

void Grabbable::Detach() {
    if (currentAttachPoint) DetachFrom(currentAttachPoint);
}

void Grabbable::DetachFrom(Ref<AttachPoint> attachPoint) {
    if (!attachPoint) return;
    attachPoint->Detach(*this);
    if (rb) {
        rb->SetKinematic(false);
        rb->interpolate = previousInterpolation;
        // An item just let go may still be slow enough to pass for one at rest, so the first check
        // waits a second.
        if (allowDropBobbing && IsMine()) SetBobbing(BobbingState::CheckForGround, 1.0f);
    }
    // This has to come before the fields are cleared, because SendNetworkAttach sends nothing
    // without a current owner.
    Announce(false, attachPoint);
    currentAttachPoint = nullptr;
    currentOwner = nullptr;
    currentHand = nullptr;
    EnableSync(true);
    if (itemHighlight) itemHighlight->SetEnableGazeHighlight(true);
    OnItemPickedUp.Raise(*this, false);
}

void Grabbable::DelayedDetachAndDestroy() {
    if (!IsMine()) return;
    // For a free item the point is null and this returns at once, so the destruction below is
    // still scheduled.
    DetachFrom(currentAttachPoint);
    CallAfter(0.25f, &Grabbable::DestroyItem);
}

void Grabbable::DestroyAll() {
    // Destruction follows only 0.25 s later, so it does not take items out of the list during this
    // walk.
    for (const Ref<Grabbable> item : AllItems) {
        if (item) item->DelayedDetachAndDestroy();
    }
}

void Grabbable::PlaySoundAt(SoundRef soundFX, Vec3 pos, float volume, SoundPriority firstPersonPriority) {
    const int emitter = soundFX.PlayAt(pos, {.volume = volume});
    if (currentOwner && currentOwner->IsLocalPlayer()) Sounds::SetPriority(emitter, firstPersonPriority);
}

void Grabbable::ActivateCollider(float delay) {
    StartRoutine(EnableColliderAfter(delay));
}

Routine Grabbable::EnableColliderAfter(float delay) {
    const Ref<Collider> collider = GetComponent<Collider>();
    if (!collider) co_return;
    co_await Seconds(delay);
    collider->SetEnabled(true);
}

void Grabbable::StopDropBobbing() {
    bobbingTween.Cancel();
    bobbingState = BobbingState::Disabled;
}

// Steps through the states on the owner: wait for rest, rise, then swing. bobbingUpdateTime holds
// back the next step, while the tween does the moving.
void Grabbable::UpdateBobbing() {
    constexpr float kRestEnergy = 0.01f;
    constexpr float kRiseSecs = 2.0f;

    if (Time::Now() < bobbingUpdateTime) return;
    switch (bobbingState) {
        case BobbingState::CheckForGround:
            // Mass plays no part. At 0.2 m/s without spin the value is 0.02 and the wait goes on;
            // at 0.1 m/s it is 0.005 and the rise can start.
            if (0.5f * (SqrLength(rb->Velocity()) + SqrLength(rb->AngularVelocity())) > kRestEnergy) return;
            return SetBobbing(BobbingState::RiseUp, Time::Delta());
        case BobbingState::RiseUp:
            // Otherwise physics would keep pulling the item down against the tween.
            rb->SetKinematic(true);
            // With the default values it rises 0.15 + 0.6 = 0.75 m and then swings between 0.75
            // and 0.6 m above where it lay. On completion the callback moves on to StartBobbing
            // before the 2.1 s set below run out.
            BobBy(bobbingHeight + bobbingBaseHeight, kRiseSecs).OnComplete({this, [this] {
                                                                                SetBobbing(BobbingState::StartBobbing,
                                                                                           0.0f);
                                                                            }});
            // A rise that someone cancels starts over.
            return SetBobbing(BobbingState::RiseUp, kRiseSecs + 0.1f);
        case BobbingState::StartBobbing:
            // The swing starts at the top, hence the negative height. Ping-pong brings it back up,
            // so no further step is needed in the Bobbing state.
            BobBy(-bobbingHeight, bobbingLoopTime).SetPingPong();
            return SetBobbing(BobbingState::Bobbing, 0.0f);
        case BobbingState::Bobbing:
        case BobbingState::Disabled: return;
    }
}

void Grabbable::SetBobbing(BobbingState state, float delaySecs) {
    bobbingState = state;
    bobbingUpdateTime = Time::Now() + delaySecs;
}

Tween Grabbable::BobBy(float height, float secs) {
    // Only y belongs to the tween. Reading x and z afresh at each step keeps a sideways move made
    // meanwhile.
    const auto setHeight = [this](float y) { GetObject().SetPosition({Position().x, y, Position().z}); };
    bobbingTween.Cancel();
    bobbingTween = Tweens::Value(GetObject(), Position().y, Position().y + height, secs, {this, setHeight});
    return bobbingTween.SetEase(Ease::easeInOutQuad);
}

}  // namespace qh
