/*
 * Solves a two-bone limb in closed form and provides rotation helpers for reading, splitting and
 * limiting turns.
 */
#include "engine/animation/ik/bone_math.h"

#include <array>
#include <cstddef>

namespace qh {
namespace {

/// Lays a bone along `direction`, with its hinge on the limb's.
void Lay(Object& bone, const Object& child, Vec3 ownHinge, Vec3 direction, Vec3 hinge) {
    const Vec3 ownDirection = bone.InverseTransformDirection(child.Position() - bone.Position());
    bone.SetRotation(LookRotation(direction, hinge) * Inverse(LookRotation(ownDirection, ownHinge)));
}

}  // namespace

float Limb::Reach() const {
    return Distance(upper.Position(), lower.Position()) + Distance(lower.Position(), tip.Position());
}

void Limb::Bend(Vec3 target, Vec3 pole) const {
    const Vec3 root = upper.Position();
    const float upperLength = Distance(root, lower.Position());
    const float lowerLength = Distance(lower.Position(), tip.Position());
    const Vec3 along = Normalized(target - root);
    if (along == kZero || upperLength < 1e-4f || lowerLength < 1e-4f) return;

    Vec3 out = Normalized(ProjectOnPlane(pole, along));
    if (out == kZero) out = Perpendicular(along);
    // Keeps the triangle possible: a target too far away leaves the limb straight, and one too
    // near leaves it folded.
    const float span = Clamp(Distance(root, target), std::abs(upperLength - lowerLength), upperLength + lowerLength);
    // The law of cosines. Bones of 3 and 4 with a span of 5 give 1.8 along the line, and the joint
    // then stands 2.4 off it.
    const float toJoint = (Square(span) + Square(upperLength) - Square(lowerLength)) / (2.0f * span);
    const Vec3 joint = along * toJoint + out * std::sqrt(std::max(Square(upperLength) - Square(toJoint), 0.0f));

    const Vec3 hinge = Cross(along, out);
    Lay(upper, lower, upperHinge, joint, hinge);
    Lay(lower, tip, lowerHinge, along * span - joint, hinge);
}

Quat RotationBelow(const Object& above, const Object& bone) {
    std::array<const Object*, 8> links;
    std::size_t count = 0;
    for (const Object* link = &bone; link != &above; link = link->Parent().Get()) {
        // Nothing has been multiplied yet, so giving up here, for a missing ancestor or more than
        // eight links, loses only the shortcut.
        if (!link || count == links.size()) return bone.Rotation();
        links[count++] = link;
    }
    Quat rotation = above.Rotation();
    while (count > 0) rotation = rotation * links[--count]->LocalRotation();
    return rotation;
}

Quat TwistAbout(Quat rotation, Vec3 axis) {
    return Normalized(Quat(rotation.w, axis * Dot(axis, Vec3(rotation.x, rotation.y, rotation.z))));
}

Vec3 ClampDirection(Vec3 direction, Vec3 normal, float weight, int smoothing) {
    if (weight <= 0.0f) return direction;
    if (weight >= 1.0f) return normal;
    const float closeness = 1.0f - Angle(normal, direction) / 180.0f;
    if (closeness > weight) return direction;

    const float limit = Clamp01(1.0f - (weight - closeness) / (1.0f - closeness));
    float fade = Clamp01(closeness / weight);
    for (int pass = 0; pass < smoothing; ++pass) fade = std::sin(fade * kPi / 2.0f);
    // At weight 0.5 and 120 degrees, closeness is 1/3, limit 0.75 and fade 2/3, so without
    // smoothing the result lies halfway, at 60 degrees. Where closeness equals the weight both
    // factors are 1, so the pull sets in without a jump.
    return Slerp(normal, direction, fade * limit);
}

}  // namespace qh
