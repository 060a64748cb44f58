#pragma once

#include "engine/audio/sound.h"
#include "engine/net/net_stream.h"
#include "engine/scene/tween/tween.h"
#include "game/hands/attach_point.h"
#include "game/net/base_network_object.h"

namespace qh {

class CullableObject;
class Hand;
class ItemHighlight;
class RigidBody;
class ScenePool;

/// Anything that a hand can hold. Free, it streams its pose; attached, every client hangs it from the holder's body.
class Grabbable : public BaseNetworkObject, public NetListener, public NetObservable {
public:
    static void Describe(Type<Grabbable>& type);

    /// The item that a hand there would grab. A range above 0 stands in for every item's own squared radius.
    static Ref<Grabbable> FindClosestForPickup(Ref<Object> handTransform, float sqrPickupRange = 0.0f);
    /// Destroys every item that is this client's.
    static void DestroyAll();

    /// Takes the view over, if it is another client's and may change hands; then attach with AquireAndAttach.
    virtual bool RequestOwnership();
    virtual void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint);
    virtual void AquireAndAttach(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint);
    virtual void DetachFrom(Ref<AttachPoint> attachPoint);
    void Detach();

    /// On every client.
    virtual void DestroyItem();
    /// On this client only: back into its pool, or switched off.
    void ReleaseItem();
    void DelayedDetachAndDestroy();

    virtual bool IsGrabbable() const;
    virtual bool IsHolstered() const { return currentAttachPoint && currentAttachPoint->IsHolsterType(); }
    virtual bool CanDetach() const { return currentAttachPoint != nullptr; }
    virtual bool CanDrop() const { return currentHand != nullptr; }
    virtual float GetThrowMultiplier() const { return 1.0f; }

    virtual void EnableSync(bool enable);
    virtual bool IsSyncing() const { return netView && netView->synchronization != Synchronization::Off; }

    /// The sound takes that priority while the local player holds the item.
    virtual void PlaySoundAt(SoundRef soundFX, Vec3 pos, float volume = 1.0f,
                             SoundPriority firstPersonPriority = SoundPriority::Default);
    void ActivateCollider(float delay);
    /// Leaves it where it is until its next drop.
    void StopDropBobbing();

    bool IsMine() const { return netView && netView->IsMine(); }
    Ref<RigidBody> itemRB() const { return rb; }
    /// The children whose local pose the item takes in a hand, and on a body. Either may be missing.
    Ref<Object> Handle() const { return handle; }
    Ref<Object> ThirdPersonHandle() const { return thirdPersonHandle; }
    AttachPointType PointType() const;
    Ref<AvatarBase> CurrentOwner() const { return currentOwner; }
    Ref<AttachPoint> CurrentAttachPoint() const { return currentAttachPoint; }
    Ref<Hand> CurrentHand() const { return currentHand; }
    bool IsScenePoolObject() const { return isScenePoolObject; }

    static inline FastList<Ref<Grabbable>> AllItems;
    /// After every attach (true) and detach (false), on every client.
    static inline Event<Grabbable&, bool> OnItemPickedUp;

    HandPose handPose = HandPose::GunGrip;
    bool allowPickup = true;
    float pickupRadius = 0.25f;  ///< metres
    bool allowDropBobbing = false;
    float bobbingLoopTime = 2.0f;       ///< seconds one way
    float bobbingHeight = 0.15f;        ///< metres
    float bobbingBaseHeight = 0.6f;     ///< metres from the ground to the bottom of the bob
    bool rigidBodySyncing = false;      ///< the stream also carries the velocities
    bool syncInitialPositions = false;  ///< each player who joins is sent the pose
    bool bufferedMessages = true;       ///< those who join later learn who holds it

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { OnPreDestroy(); }
    void OnLateFrame() override;
    void OnStream(NetStream& stream) override;
    void OnPlayerEnteredRoom(NetPlayer& newPlayer) override;

    virtual bool ShouldAddToItemsList() const;
    virtual bool ShouldRemoveFromItemsList() const;
    virtual void OnPreDestroy();
    virtual void SendNetworkAttach(bool attach, Ref<AttachPoint> attachPoint, bool forceSend = false,
                                   bool inhibitNetworkSend = false);
    /// The point as other clients see it on the body. A null owner is the local player.
    static Ref<AttachPoint> GetThirdPersonAttachPoint(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint);
    /// Eases another client's item towards what was last streamed, if anything was.
    void FollowStream();

    Ref<Object> handle;
    Ref<Object> thirdPersonHandle;
    Ref<Hand> currentHand;  ///< null in a holster and on a body; any drop clears it
    Ref<AttachPoint> currentAttachPoint;
    Ref<AvatarBase> currentOwner;
    Ref<RigidBody> rb;
    Ref<ItemHighlight> itemHighlight;
    Ref<CullableObject> cullableObject;

    Vec3 desiredPos = kZero;
    Quat desiredRot = kIdentity;
    Vec3 desiredVel = kZero;
    Vec3 desiredAngVel = kZero;
    bool receivedData = false;
    float interpolationDampening = 90.0f;  ///< a second
    bool inhibitSendNetworkUpdates = false;
    /// Belongs to this client alone and has no replicated view (the menu gun).
    bool localOnly = false;
    bool destroyPending = false;

private:
    enum class BobbingState { Disabled, CheckForGround, RiseUp, StartBobbing, Bobbing };

    void OnNetworkAttach(int viewID, bool attach, int pointType, bool inhibitNetworkSend);
    void SyncInitialPositions(Vec3 position, Quat rotation);
    void OnNetworkDestroy();
    bool MayAttachTo(const AvatarBase& avatar, const CallInfo& call) const;
    void Announce(bool attach, Ref<AttachPoint> attachPoint);

    Vec3 PickupPosition() const;
    Routine EnableColliderAfter(float delay);

    void UpdateBobbing();
    void SetBobbing(BobbingState state, float delaySecs);
    Tween BobBy(float height, float secs);

    bool previousInterpolation = false;
    BobbingState bobbingState = BobbingState::Disabled;
    float bobbingUpdateTime = 0.0f;
    Tween bobbingTween;

    bool isScenePoolObject = false;
    Ref<ScenePool> cachedScenePool;
    bool isActiveNetworkTarget = false;
};

}  // namespace qh
