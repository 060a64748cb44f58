#pragma once

#include "../range.h"
#include "engine/physics/collision.h"

namespace qh {

/// Keeps each hit that it is dealt.
class Dummy : public Damageable {
public:
    bool OnDamaged(DamageParams& hit) override {
        hits.push_back(hit);
        return true;
    }

    std::vector<DamageParams> hits;
};

/// A dummy on the Flesh layer, a sphere of that radius.
inline Dummy& AddDummy(Stage& stage, Vec3 at, float radius = 0.05f) {
    Types::Register<Dummy>();
    return stage.Add<Dummy>(fmt::format(R"({{"Dummy": {{}}, "layer": "Flesh", "position": [{}, {}, {}],
        "SphereCollider": {{"radius": {}}}}})",
                                        at.x, at.y, at.z, radius));
}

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
