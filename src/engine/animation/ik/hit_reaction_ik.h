#pragma once

#include "engine/animation/ik/full_body_ik.h"

namespace qh {

/// Makes a full body flinch from a hit: for a moment it shifts the solver's targets and turns bones.
class HitReactionIK : public Component {
public:
    /// What one collider's hit does over time.
    struct Offset {
        static void Describe(Type<Offset>& type);

        /// The hit's force, swelling and dying away.
        Vec3 Force() const;

        Ref<Collider> collider;
        float duration = 0.5f;  ///< Seconds.

        Vec3 carriedForce;  ///< What was left of the hit before, so that a second one causes no jump.
        Vec3 force;
        Vec3 point;
        float hitTime = -kInfinity;
    };

    /// Each number is the metres that a unit of force moves that part.
    struct PositionOffset : Offset {
        static void Describe(Type<PositionOffset>& type);

        float head = 0.0f;
        float pelvis = 0.0f;
        float leftHand = 0.0f;
        float rightHand = 0.0f;
    };

    /// Turns the collider's bone the way that the force would.
    struct RotationOffset : Offset {
        static void Describe(Type<RotationOffset>& type);

        float degrees = 30.0f;  ///< For a unit of force.
    };

    static void Describe(Type<HitReactionIK>& type);

    void Hit(Ref<Collider> collider, Vec3 force, Vec3 point);

    Ref<FullBodyIK> ik;  ///< Set before the first hit; otherwise the nearest at or above this object.
    float weight = 1.0f;
    std::vector<PositionOffset> positionOffsets;
    std::vector<RotationOffset> rotationOffsets;

private:
    void Flinch();

    Ref<FullBodyIK> subscribedTo;
};

}  // namespace qh
