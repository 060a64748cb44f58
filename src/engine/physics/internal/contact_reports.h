#pragma once

#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"

namespace qh::physics {

enum class Touch { Enter, Stay, Exit };

/// What touched during a step. It is held until the step is over, because a hook may change anything.
class ContactReports {
public:
    ContactReports();

    void AddTrigger(Touch touch, Collider& a, Collider& b, Ref<RigidBody> bodyA, Ref<RigidBody> bodyB) {
        triggers.push_back({touch, a, b, bodyA, bodyB});
    }
    void AddCollision(Touch touch, const Collision& collision, Ref<RigidBody> ownBody) {
        collisions.push_back({touch, collision, ownBody});
    }
    /// Tells the components on both colliders' objects, and on their bodies'.
    void Deliver();

private:
    struct TriggerReport {
        Touch touch;
        Ref<Collider> a;
        Ref<Collider> b;
        Ref<RigidBody> bodyA;
        Ref<RigidBody> bodyB;
    };
    struct CollisionReport {
        Touch touch;
        Collision collision;
        Ref<RigidBody> ownBody;
    };

    std::vector<TriggerReport> triggers;
    std::vector<CollisionReport> collisions;
};

}  // namespace qh::physics
