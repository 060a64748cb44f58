#pragma once

#include "engine/physics/collider.h"

namespace qh {

/// An upright capsule that goes where it is told as far as the level lets it. It feels no gravity and no push.
class CharacterController : public CapsuleCollider {
public:
    static void Describe(Type<CharacterController>& type);

    /// Moves the object, sliding along walls and climbing steps and gentle slopes.
    void Move(Vec3 delta);
    /// Whether the last move ended on something to stand on.
    bool IsGrounded() const { return grounded; }

    float slopeLimit = 45.0f;      ///< Degrees.
    float stepOffset = 0.3f;       ///< Metres that it climbs at once.
    float skinWidth = 0.02f;       ///< Metres that it keeps clear of everything.
    bool detectCollisions = true;  ///< Off lets bodies, triggers and other controllers pass through it.

private:
    bool MeetsOthers() const override { return detectCollisions; }

    bool grounded = false;
};

}  // namespace qh
