#pragma once

#include <array>
#include <span>

#include "engine/base/math/math.h"
#include "engine/base/ref.h"

namespace qh {

class Collider;
class RigidBody;

struct ContactPoint {
    Vec3 point = kZero;
    Vec3 normal = kUp;  ///< Points from the other collider to one's own.
};

/// Two colliders that touch, as one of them sees it.
struct Collision {
    /// Empty when the collision ends.
    std::span<const ContactPoint> Contacts() const { return {points.data(), pointCount}; }

    Ref<Collider> ownCollider;
    Ref<Collider> collider;         ///< The other one.
    Ref<RigidBody> body;            ///< The other one's, if it has one.
    Vec3 relativeVelocity = kZero;  ///< The other's less one's own, before the impact.
    Vec3 impulse = kZero;           ///< Newton seconds that one's own side received in this step.
    std::array<ContactPoint, 4> points;
    size_t pointCount = 0;
};

}  // namespace qh
