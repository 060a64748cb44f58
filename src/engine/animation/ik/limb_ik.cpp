/*
 * Bends two bones so that the tip reaches for a target, keeping the joint on the side where the
 * animation has it.
 */
#include "engine/animation/ik/limb_ik.h"

#include "engine/animation/ik/bone_math.h"

namespace qh {

void LimbIK::Describe(Type<LimbIK>& type) {
    QH_FIELDS(type.Base<Solver>(), upper, lower, tip, targetPosition, bendDirection);
}

void LimbIK::Pose() {
    if (!upper || !lower || !tip || !Accepts(targetPosition)) return;
    const Vec3 root = upper->Position();
    const Vec3 along = Normalized(tip->Position() - root);
    Vec3 pole = ProjectOnPlane(lower->Position() - root, along);
    // A nearly straight limb shows no bend, so bendDirection decides, unless it lies along the
    // limb too.
    if (Length(pole) < 1e-3f) pole = ProjectOnPlane(upper->TransformDirection(bendDirection), along);
    if (Length(pole) < 1e-3f) pole = Perpendicular(along);
    const Vec3 hinge = Normalized(Cross(along, pole));

    Borrow(upper);
    Borrow(lower);
    const Limb limb{*upper, *lower, *tip, upper->InverseTransformDirection(hinge),
                    lower->InverseTransformDirection(hinge)};
    // The pole turns with the limb, so that the joint keeps its side wherever the target is.
    limb.Bend(targetPosition, FromToRotation(along, targetPosition - root) * pole);
}

}  // namespace qh
