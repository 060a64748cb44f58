#pragma once

#include "game/weapons/damage/damageable.h"

namespace qh {

class Muscle;
struct Collision;

/// A bone of a sandbox skeleton's ragdoll: bullets and the players' hands splinter it and break it off.
class SkeletonBone : public Damageable {
public:
    /// Its muscle in the skeleton's ragdoll, on the same object.
    Ref<Muscle> muscle() const;
    /// A player's physical hand bone struck it with this impulse, in newton seconds.
    void ProcessCollision(const Collision& collision, float impulse, float damageMlp, bool isStay);
};

}  // namespace qh
