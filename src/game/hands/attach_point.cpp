/*
 * Finds sockets by type or distance, and holds the item side of a socket in step with its record.
 * An item calls Attach and Detach from its own AttachTo and DetachFrom; Attach picks a handle and
 * leaves the parenting, the pose and the record to Place. The searches for other players' hands go
 * through the shared list AllPoints, while those by type go through an avatar or an object's
 * children.
 */
#include "game/hands/attach_point.h"

#include "game/avatar/avatar_base.h"
#include "game/hands/grabbable.h"

namespace qh {

using enum AttachPointType;

void AttachPoint::Describe(Type<AttachPoint>& type) {
    QH_FIELDS(type, pointType, offset, angles);
}

Ref<AttachPoint> AttachPoint::FindClosestHand(const Object& handTransform, float sqrPickupRange) {
    Ref<AttachPoint> closest;
    // Starting at the range makes one comparison do for both limit and nearest. With 0.25, which
    // is 0.5 m squared, a hand at 0.4 m (0.16) is taken, then replaced by one at 0.3 m (0.09). One
    // at exactly 0.5 m is not found.
    float closestSqrDistance = sqrPickupRange;
    for (const Ref<AttachPoint>& point : AllPoints) {
        if (!point || point->isMine || &point->GetObject() == &handTransform) continue;
        if (point->pointType != RightHandAnchor && point->pointType != LeftHandAnchor) continue;
        const float sqrDistance = SqrDistance(handTransform.Position(), point->Position());
        if (point->GetObject().IsActive() && sqrDistance < closestSqrDistance) {
            closest = point;
            closestSqrDistance = sqrDistance;
        }
    }
    return closest;
}

Ref<AttachPoint> AttachPoint::FindAttachPoint(Ref<AvatarBase> avatar, AttachPointType type) {
    return avatar ? avatar->FindAttachPoint(type) : nullptr;
}

// The first match in the order of the children wins, so a second point of the same type below the
// root is never returned.
Ref<AttachPoint> AttachPoint::FindAttachPoint(const Object& root, AttachPointType type) {
    for (const Ref<AttachPoint>& point : root.GetComponentsInChildren<AttachPoint>(Inactive::Include)) {
        if (point->pointType == type) return point;
    }
    return nullptr;
}

Ref<Object> AttachPoint::FindAttachPointTransform(const Object& root, AttachPointType type) {
    const Ref<AttachPoint> point = FindAttachPoint(root, type);
    return point ? &point->GetObject() : nullptr;
}

// Holster types count as no hand too: RightHolster gives Undefined, not its counterpart on the
// body.
AttachPointType AttachPoint::GetThirdPersonHolsterType(AttachPointType type) {
    if (type == RightHand || type == RightHandAnchor || type == FirstPersonRightHand) return ThirdPersonRightHolster;
    if (type == LeftHand || type == LeftHandAnchor || type == FirstPersonLeftHand) return ThirdPersonLeftHolster;
    return Undefined;
}

bool AttachPoint::IsFirstPerson() const {
    return pointType == FirstPersonRightHand || pointType == FirstPersonLeftHand || pointType == RightHolster ||
           pointType == LeftHolster;
}

bool AttachPoint::IsHolsterType() const {
    return pointType == RightHolster || pointType == LeftHolster || pointType == ThirdPersonRightHolster ||
           pointType == ThirdPersonLeftHolster;
}

void AttachPoint::Attach(Grabbable& item) {
    // A third-person handle takes precedence whatever the type of this point. The one handle
    // serves both sides, so only the left hand anchor asks for the flipped pose. The ordinary
    // handle is used as it is.
    if (const Ref<Object> handle = item.ThirdPersonHandle()) return Place(item, handle, pointType == LeftHandAnchor);
    Place(item, item.Handle(), false);
}

void AttachPoint::Place(Grabbable& item, Ref<Object> handle, bool mirrored) {
    Object& object = item.GetObject();
    object.SetParent(GetObject());
    // Detach later compares against this record, so it has to be set on each path, before the
    // early returns below.
    currentItem = item;
    if (!handle) return object.SetLocalPose(offset, Euler(angles));
    if (!mirrored) return object.SetLocalPose(handle->LocalPosition(), handle->LocalRotation());
    // Flips the side and the roll: a handle at (0.1, 0.2, 0.3) with angles (10, 20, 30) puts the
    // item at (-0.1, 0.2, 0.3) with angles (10, 20, -30).
    object.SetLocalPose(handle->LocalPosition() * Vec3(-1.0f, 1.0f, 1.0f),
                        Euler(EulerAngles(handle->LocalRotation()) * Vec3(1.0f, 1.0f, -1.0f)));
}

void AttachPoint::Detach(Grabbable& item) {
    // A mismatch changes nothing here, so the item that is really attached keeps its place.
    if (currentItem != &item) {
        return Log::Error(
            "[AttachPoint] ERROR - trying to detach an item that isn't attached: {}({}) from {} Current Item: {}",
            item.Name(), EnumName(item.PointType()), Name(), currentItem ? currentItem->Name() : "n/a");
    }
    // The item may have been given another parent in the meantime, and that one must not be taken
    // from it.
    if (item.GetObject().Parent() == &GetObject()) item.GetObject().SetParent(nullptr);
    currentItem = nullptr;
}

void AttachPoint::DestroyCurrentItem() {
    // Detaching clears currentItem, so this copy is what still reaches the item for DestroyItem
    // below.
    const Ref<Grabbable> item = currentItem;
    if (!item) return;
    item->DetachFrom(this);
    currentItem = nullptr;  // a fixed handle lets go without telling its point
    item->DestroyItem();
}

}  // namespace qh
