#include "engine/animation/ik/rotation_limit.h"

namespace qh {

void RotationLimit::Describe(Type<RotationLimit>& type) {
    type.Base<Solver>()
        .Field("axis", &RotationLimit::axis)
        .Field("limit", &RotationLimit::limit)
        .Field("restRotation", &RotationLimit::restRotation);
}

void RotationLimit::Pose() {
    Object& bone = GetObject();
    const Vec3 rest = restRotation * axis;
    const Vec3 now = bone.LocalRotation() * axis;
    const float excess = Angle(rest, now) - limit;
    if (excess <= 0.0f) return;
    Borrow(bone);
    bone.SetLocalRotation(RotateTowards(kIdentity, FromToRotation(now, rest), excess) * bone.LocalRotation());
}

}  // namespace qh
