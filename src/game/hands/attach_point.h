#pragma once

#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"
#include "game/hands/hand_types.h"

namespace qh {

class AvatarBase;
class Grabbable;

/// A typed socket for one item. It only places and remembers the item: attaching starts at Grabbable::AttachTo.
class AttachPoint : public Component {
public:
    static void Describe(Type<AttachPoint>& type);

    /// The nearest hand anchor of another player within that squared distance.
    static Ref<AttachPoint> FindClosestHand(const Object& handTransform, float sqrPickupRange);
    static Ref<AttachPoint> FindAttachPoint(Ref<AvatarBase> avatar, AttachPointType type);
    /// Both look on and below `root`, active or not.
    static Ref<AttachPoint> FindAttachPoint(const Object& root, AttachPointType type);
    static Ref<Object> FindAttachPointTransform(const Object& root, AttachPointType type);
    /// The body's holster on the side of a hand; Undefined for what is no hand.
    static AttachPointType GetThirdPersonHolsterType(AttachPointType type);

    virtual void Attach(Grabbable& item);
    virtual void Detach(Grabbable& item);
    void DestroyCurrentItem();

    Ref<Grabbable> CurrentItem() const { return currentItem; }
    bool IsFirstPerson() const;
    bool IsHolsterType() const;
    Vec3 GetAttachPosition() const { return GetObject().TransformPoint(offset); }
    Quat GetAttachRotation() const { return Rotation() * Euler(angles); }
    Vec3 GetAttachAngles() const { return EulerAngles(GetAttachRotation()); }

    static inline FastList<Ref<AttachPoint>> AllPoints;

    AttachPointType pointType = AttachPointType::Undefined;
    Vec3 offset = kZero;  ///< of an item that has no handle, as are the angles
    Vec3 angles = kZero;
    bool isMine = false;  ///< part of the local player's avatar

protected:
    void OnCreate() override { AllPoints.Add(this); }
    void OnDestroy() override { AllPoints.RemoveFast(this); }

    /// Makes the item a child, at the local pose of `handle`, or at this point's offset when that is null.
    void Place(Grabbable& item, Ref<Object> handle, bool mirrored);

    Ref<Grabbable> currentItem;
};

}  // namespace qh
