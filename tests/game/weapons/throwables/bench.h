#pragma once

#include "../range.h"
#include "engine/physics/collision.h"

namespace qh {

/// An item on the bench behind the player.
template <class T>
T& OnBench(std::string_view name) {
    for (const Ref<Grabbable>& item : Grabbable::AllItems) {
        if (item && item->Name() == name) {
            if (const Ref<T> found = item.As<T>()) return *found;
        }
    }
    ThrowFault("the bench has no {}", name);
}

/// Turns round to the bench and takes the item.
inline void TakeFromBench(Player& player, const Grabbable& item, Controller hand = Controller::Right) {
    player.StepTo({item.Position().x, 0.0f, item.Position().z + 0.5f});
    player.Face(item.Position());
    player.Reach(hand, item.Position());
    player.Grip(hand);
}

/// A collision with nothing that moves, unless a body is given.
inline Collision Knock(Vec3 impulse, Ref<RigidBody> body = nullptr) {
    Collision collision{.body = body, .impulse = impulse};
    collision.points[0] = {.point = kZero, .normal = kUp};
    collision.pointCount = 1;
    return collision;
}

}  // namespace qh
