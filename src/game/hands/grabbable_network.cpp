/*
 * Keeps an item's holder, pose and removal alike on all clients. A local attach or detach goes
 * through Announce and SendNetworkAttach to OnNetworkAttach on the others, which checks the sender
 * and then runs the same AttachTo or DetachFrom. Free items stream their pose through OnStream,
 * and FollowStream eases towards it. inhibitSendNetworkUpdates keeps changes that came from the
 * network, or that each client makes for itself, from being announced again.
 */
#include "engine/net/network.h"
#include "engine/physics/rigid_body.h"
#include "game/avatar/avatar_player.h"
#include "game/core/pools/scene_pool.h"
#include "game/hands/grabbable.h"

namespace qh {
namespace {

// Maps the points of the first-person view to those on the body. Types already on the body come
// back unchanged, which GetThirdPersonAttachPoint takes as a sign that no lookup is needed.
AttachPointType SeenOnBody(AttachPointType type) {
    using enum AttachPointType;
    if (type == RightHolster) return ThirdPersonRightHolster;
    if (type == LeftHolster) return ThirdPersonLeftHolster;
    if (type == FirstPersonRightHand) return RightHandAnchor;
    if (type == FirstPersonLeftHand) return LeftHandAnchor;
    return type;
}

/// Sets a flag for a scope, and clears it even when a fault ends that.
struct ScopedFlag {
    ScopedFlag(bool& flag, bool value) : flag(flag) { flag = value; }
    // The flag goes back to false, not to its earlier value, so an inner scope on the same flag
    // also ends the effect of the outer one.
    ~ScopedFlag() { flag = false; }

    bool& flag;
};

/// An item that is only switched off or pooled would otherwise fill its holder's hand for good, and begin its next
/// life attached. Nobody needs telling, since every client does the same.
void DetachForRemoval(Grabbable& item, bool& inhibitSend) {
    const ScopedFlag quiet(inhibitSend, true);
    item.Detach();
}

}  // namespace

// True says only that TakeOver was called, not that the view has changed hands. An item that is
// already this client's gives false.
bool Grabbable::RequestOwnership() {
    if (!netView || netView->ownership != Ownership::TakeOver || netView->IsMine()) return false;
    netView->TakeOver();
    return true;
}

void Grabbable::AquireAndAttach(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    {
        // The announcement within AttachTo is held back because it would be sent only if the view
        // were already this client's. The explicit send below replaces it.
        const ScopedFlag quiet(inhibitSendNetworkUpdates, true);
        AttachTo(owner, attachPoint);
    }
    // forceSend skips the ownership test, as the takeover may still be on its way. The last
    // argument keeps the receivers, the previous owner among them, from announcing their own
    // attach in turn.
    SendNetworkAttach(true, GetThirdPersonAttachPoint(owner, attachPoint), true, true);
}

Ref<AttachPoint> Grabbable::GetThirdPersonAttachPoint(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) {
    if (!owner) owner = AvatarPlayer::GetLocalAvatar();
    // The hands of a menu have no body, and nobody to tell.
    if (!owner || !attachPoint) return attachPoint;

    const AttachPointType type = SeenOnBody(attachPoint->pointType);
    if (type == attachPoint->pointType) return attachPoint;
    const Ref<AttachPoint> onBody = owner->FindAttachPoint(type);
    if (!onBody) Log::Error("[ERROR] Missing attach point '{}' on {}", EnumName(type), owner->Name());
    return onBody;
}

void Grabbable::Announce(bool attach, Ref<AttachPoint> attachPoint) {
    if (inhibitSendNetworkUpdates || !Network::InRoom()) return;
    SendNetworkAttach(attach, GetThirdPersonAttachPoint(currentOwner, attachPoint));
}

void Grabbable::SendNetworkAttach(bool attach, Ref<AttachPoint> attachPoint, bool forceSend, bool inhibitNetworkSend) {
    if (!attachPoint) return Log::Error("[Grabbable] ERROR - Attach point is NULL");
    if (!netView || !currentOwner || !(forceSend || netView->IsMine())) return;
    // Only the latest state may wait for those who join later. Otherwise they would replay each
    // earlier attach and detach as well.
    if (bufferedMessages) netView->RemoveBufferedCalls();
    netView->Call(&Grabbable::OnNetworkAttach, bufferedMessages ? To::OthersBuffered : To::Others,
                  currentOwner->ViewID(), attach, int(attachPoint->pointType), inhibitNetworkSend);
}

void Grabbable::OnNetworkAttach(int viewID, bool attach, int pointType, bool inhibitNetworkSend) {
    const auto type = AttachPointType(pointType);
    const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(viewID);
    if (!avatar) {
        return Log::Error("[Grabbable] ERROR - couldn't find viewID {} for AttachPoint ({}) on {} | Attach = {}",
                          viewID, EnumName(type), Name(), attach ? "True" : "False");
    }
    if (!MayAttachTo(*avatar, Network::CurrentCall())) {
        return Log::Warning("[Grabbable] Dropped an attach message for {}: its sender has no right to it", Name());
    }

    const ScopedFlag quiet(inhibitSendNetworkUpdates, inhibitNetworkSend);
    // The type in the message is not used for a detach: the item leaves whatever point it has on
    // this client, and if it has none, nothing happens.
    if (!attach) return DetachFrom(currentAttachPoint);
    const Ref<AttachPoint> point = avatar->FindAttachPoint(type);
    if (!point) return Log::Error("[Grabbable] ERROR - couldn't find {} on {}", EnumName(type), avatar->Name());
    AttachTo(avatar, point);
}

bool Grabbable::MayAttachTo(const AvatarBase& avatar, const CallInfo& call) const {
    // The owner may put the item on any avatar. Anyone else must control the avatar named in the
    // message.
    if (call.wasOwner) return true;
    if (!avatar.netView || !avatar.netView->IsControlledBy(call)) return false;
    // Of two who grab at once, the one whom the server gave the view keeps the item.
    const bool heldByItsOwner = currentOwner && currentOwner->netView && currentOwner != &avatar &&
                                currentOwner->netView->Controller() == netView->Controller();
    return !heldByItsOwner;
}

void Grabbable::EnableSync(bool enable) {
    if (!netView) return;
    // Clearing first keeps the item from being observed twice when syncing is enabled again.
    netView->ClearObserved();
    if (enable) netView->Observe(this);
    netView->synchronization = enable ? Synchronization::UnreliableOnChange : Synchronization::Off;
}

void Grabbable::OnStream(NetStream& stream) {
    Vec3 position = GetObject().LocalPosition();
    Quat rotation = GetObject().LocalRotation();
    Vec3 velocity = rb ? rb->Velocity() : kZero;
    Vec3 angularVelocity = rb ? rb->AngularVelocity() : kZero;
    // The same calls write on the owner and read elsewhere. Both ends need the same
    // rigidBodySyncing, or the reader would expect other fields than were written.
    stream.Sync(position, rotation);
    if (rigidBodySyncing) stream.Sync(velocity, angularVelocity);
    if (stream.IsWriting()) {
        // Old targets are dropped while this client writes, so the item does not jump back to them
        // if it later changes hands.
        receivedData = false;
        return;
    }

    // One bad number rejects the whole update, and the previous target stays in force.
    if (!IsFinite(position) || !IsFinite(rotation) || !IsFinite(velocity) || !IsFinite(angularVelocity)) return;
    desiredPos = position;
    desiredRot = Normalized(rotation);
    desiredVel = velocity;
    desiredAngVel = angularVelocity;
    receivedData = true;
}

void Grabbable::FollowStream() {
    if (!receivedData || IsMine()) return;
    // The share of the remaining way covered in this frame: at 180 frames a second it is 90 / 180
    // = 0.5, and at 90 the target is reached at once.
    const float t = Time::Delta() * interpolationDampening;
    Object& object = GetObject();
    object.SetLocalPose(Lerp(object.LocalPosition(), desiredPos, t), Lerp(object.LocalRotation(), desiredRot, t));
    if (!rigidBodySyncing || !rb) return;
    rb->SetVelocity(Lerp(rb->Velocity(), desiredVel, t));
    rb->SetAngularVelocity(Lerp(rb->AngularVelocity(), desiredAngVel, t));
}

void Grabbable::OnPlayerEnteredRoom(NetPlayer& newPlayer) {
    // An attached item has its syncing off and is skipped: its local pose is relative to the
    // holder and means nothing to a newcomer without that parent.
    if (!syncInitialPositions || !IsMine() || !IsSyncing()) return;
    netView->Call(&Grabbable::SyncInitialPositions, newPlayer, GetObject().LocalPosition(),
                  GetObject().LocalRotation());
}

void Grabbable::SyncInitialPositions(Vec3 position, Quat rotation) {
    if (!IsFinite(position) || !IsFinite(rotation)) return;
    desiredPos = position;
    desiredRot = Normalized(rotation);
    // The pose is set outright, with no easing. receivedData stays as it was, so FollowStream does
    // not start on account of this call.
    GetObject().SetLocalPose(desiredPos, desiredRot);
}

void Grabbable::ReleaseItem() {
    DetachForRemoval(*this, inhibitSendNetworkUpdates);
    OnPreDestroy();
    if (cachedScenePool) {
        cachedScenePool->Release(GetObject());
    } else {
        GetObject().SetActive(false);
    }
}

void Grabbable::DestroyItem() {
    // Lets OnDisable take the item out of play even if the pool does not yet count it as released.
    destroyPending = true;
    if (!netView || !Network::InRoom()) return ReleaseItem();
    netView->Register();
    // The caller is among the receivers, so its own copy is removed through OnNetworkDestroy too,
    // not here.
    netView->Call(&Grabbable::OnNetworkDestroy, To::All);
}

void Grabbable::OnNetworkDestroy() {
    destroyPending = true;
    // Only the owner destroys the object through the network. The others just pool it or switch it
    // off.
    if (!IsMine()) return ReleaseItem();
    DetachForRemoval(*this, inhibitSendNetworkUpdates);
    OnPreDestroy();
    Network::Destroy(GetObject());
}

}  // namespace qh
