/*
 * Turns and shifts a hand's model until its grip point meets the handle, except along or about an
 * axis the locks leave free. Rotation is settled before position, because turning the model moves
 * the grip, whose distance to the handle is measured next. Nudges are summed per space beforehand
 * and added on top.
 */
#include "game/hands/pose_lock.h"

namespace qh {
namespace {

Vec3 FreeAxis(PoseLock lock) {
    if (lock == PoseLock::LockedInXZ) return kUp;
    if (lock == PoseLock::LockedInYZ) return kRight;
    if (lock == PoseLock::LockedInXY) return kForward;
    return lock == PoseLock::Locked ? kZero : kOne;
}

}  // namespace

void PoseLocks::Describe(Type<PoseLocks>& type) {
    QH_FIELDS(type, linear, angular, updateLinear, updateAngular, lockMode, remoteDisabled);
}

Vec3 PoseLocks::linearAxis() const {
    return FreeAxis(linear);
}

Vec3 PoseLocks::angularAxis() const {
    return FreeAxis(angular);
}

void HandOffset::Describe(Type<HandOffset>& type) {
    QH_FIELDS(type, name, offset, space, handID, value);
}

HandModelLock::Offsets HandModelLock::Offsets::Sum(std::span<const HandOffset> offsets, HandOffsetType type,
                                                   HandID hand) {
    Offsets sum;
    for (const HandOffset& entry : offsets) {
        // An entry with an undefined hand counts for both hands. Matching values add up, so handle
        // rotations of 10 and 5 degrees about x give 15.
        if (entry.offset != type || (entry.handID != HandID::Undefined && entry.handID != hand)) continue;
        if (entry.space == HandOffsetSpace::Handle) sum.handle += entry.value;
        if (entry.space == HandOffsetSpace::Hand) sum.hand += entry.value;
        if (entry.space == HandOffsetSpace::World) sum.world += entry.value;
    }
    return sum;
}

void HandModelLock::Apply() const {
    if (locks.angular == PoseLock::Locked) {
        model->SetRotation(Offset(handle->Rotation() * Euler(rotation.handle)));
    } else if (locks.angular != PoseLock::Unlocked) {
        ApplyAngularPoseLock();
    }
    if (locks.linear == PoseLock::Locked) {
        MoveGripBy(handle->Position() - grip->Position());
    } else if (locks.linear != PoseLock::Unlocked) {
        ApplyLinearPoseLock();
    }
}

void HandModelLock::ApplyAngularPoseLock() const {
    const Vec3 axis = locks.angularAxis();
    const Vec3 worldAxis = handle->Rotation() * axis;
    const bool upsideDown = Dot(hand->Rotation() * axis, worldAxis) < 0.0f;
    const Quat nudge = Euler(rotation.handle + Vec3(upsideDown ? 180.0f : 0.0f, 0.0f, 0.0f));

    Quat turned = hand->Rotation() * nudge;
    if (locks.angular != PoseLock::Unlocked) {
        // The model turns about the free axis as far as the tracked hand has.
        const Quat onHandle = handle->Rotation() * nudge;
        const Vec3 across(axis.y, axis.z, axis.x);
        // Reads the hand's direction in a frame whose forward is the handle's matching direction
        // and whose up is the free axis. Its x and z then give the turn: (0, 0, 1) is 0 degrees,
        // (1, 0, 0) is 90.
        const Vec3 seen = Inverse(LookRotation(onHandle * across, worldAxis)) * (hand->Rotation() * across);
        turned = AngleAxis(std::atan2(seen.x, seen.z) * kRadToDeg, worldAxis) * onHandle;
    }
    // Turning the model swings the grip about the model's origin, so the grip is put back where it
    // was.
    const Vec3 gripBefore = grip->Position();
    model->SetRotation(Offset(turned));
    model->SetPosition(model->Position() + gripBefore - grip->Position());
}

void HandModelLock::ApplyLinearPoseLock() const {
    model->SetPosition(hand->Position());
    // Drops the part of the distance along the free axis, where the model keeps following the
    // hand.
    MoveGripBy(ProjectOnPlane(handle->Position() - grip->Position(), handle->Rotation() * locks.linearAxis()));
}

Quat HandModelLock::Offset(Quat rotated) const {
    // Both callers have already put the handle's offset into the argument. The world offset stands
    // leftmost, so it is applied last.
    return Euler(rotation.world) * Euler(anchor->Rotation() * rotation.hand) * rotated;
}

void HandModelLock::MoveGripBy(Vec3 distance) const {
    const Vec3 nudge = position.world + model->Rotation() * position.hand + handle->Rotation() * position.handle;
    model->SetPosition(model->Position() + distance + nudge);
}

}  // namespace qh
