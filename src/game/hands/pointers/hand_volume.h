#pragma once

#include "engine/scene/component.h"
#include "game/hands/hand_types.h"

namespace qh {

/// A hand feels a bump as it enters the bounds of this object's collider, and draws its trail while inside.
class HandVolume : public Component {
public:
    static void Describe(Type<HandVolume>& type);

    std::string hapticsBump = "bump_item";

private:
    void OnCreate() override;
    void OnFrame() override;

    Ref<Collider> triggerCollider;
    BothHands<bool> triggered;
};

}  // namespace qh
