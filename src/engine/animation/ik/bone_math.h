#pragma once

#include "engine/scene/object.h"

namespace qh {

/// Two bones and the joint between them, which folds about one axis.
struct Limb {
    /// World metres from root to tip when straight.
    float Reach() const;
    /// Puts the tip on `target`, or as near as it gets, with the joint pointing towards `pole`.
    void Bend(Vec3 target, Vec3 pole) const;

    Object& upper;
    Object& lower;
    Object& tip;
    Vec3 upperHinge;  ///< In the bone's own space: its direction crossed with the way that the joint points.
    Vec3 lowerHinge;
};

/// Turns a bone by a rotation given in world space.
inline void Turn(Object& bone, Quat rotation) {
    bone.SetRotation(rotation * bone.Rotation());
}

/// A bone's rotation in the world made from an ancestor's by the products that the bone's own refresh makes, so the
/// same to the bit, without refreshing the bones between: for a rotation read before those bones are moved again.
/// Without `above` among the bone's nearest ancestors it is the bone's own Rotation().
Quat RotationBelow(const Object& above, const Object& bone);

/// A share of a rotation.
inline Quat Partly(Quat rotation, float share) {
    return Slerp(kIdentity, rotation, share);
}

/// The part of a rotation that turns about a unit axis.
Quat TwistAbout(Quat rotation, Vec3 axis);

/// Pulls a direction back towards `normal`: a weight of 0 leaves it free, 0.5 allows a right angle and 1 nothing.
/// Each smoothing pass softens the pull.
Vec3 ClampDirection(Vec3 direction, Vec3 normal, float weight, int smoothing);

}  // namespace qh
