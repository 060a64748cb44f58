/*
 * Brings a bone that has left the cone round its rest pose back to the cone's edge.
 */
#include "engine/animation/ik/rotation_limit.h"

namespace qh {

void RotationLimit::Describe(Type<RotationLimit>& type) {
    QH_FIELDS(type.Base<Solver>(), axis, limit, restRotation);
}

Quat RotationLimit::Limit(Quat localRotation, bool* changed) const {
    const Vec3 rest = restRotation * axis;
    const Vec3 now = localRotation * axis;
    const float excess = Angle(rest, now) - limit;
    if (changed) *changed = excess > 0.0f;
    if (excess <= 0.0f) return localRotation;
    // With a limit of 45 and an angle of 60 degrees, this turns the axis back by 15. It multiplies
    // from the left because both directions are in the parent's space.
    return RotateTowards(kIdentity, FromToRotation(now, rest), excess) * localRotation;
}

void RotationLimit::Pose() {
    Object& bone = GetObject();
    bool changed = false;
    const Quat limited = Limit(bone.LocalRotation(), &changed);
    if (!changed) return;
    Borrow(bone);
    bone.SetLocalRotation(limited);
}

}  // namespace qh
