#pragma once

#include "engine/scene/component.h"
#include "game/hands/hand_types.h"

namespace qh {

class ActionFlow;
class Hand;

/// Fires when a hand comes within reach of the bounds of its collider: a button to touch, or a lever to slap.
class HandTrigger : public Component {
public:
    static void Describe(Type<HandTrigger>& type);

    /// Whether that hand is within reach; never once the trigger is used up.
    bool CheckHandTrigger(Ref<Object> handTransform) const;
    void TriggerObjects();

    float handRadius = 0.1f;  ///< metres
    Ref<ActionFlow> triggerActionFlow;
    Ref<Object> triggerObject;  ///< without a flow, its components get OnTriggerEnter
    bool useOnce2 = false;
    bool dontActivateOnEnable = false;  ///< hands that are already within reach must leave first
    std::string defaultHapticsBump = "hand_trigger";

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

    BothHands<bool> HandsInReach() const;
    void NotifyTriggerObject();

    Ref<Collider> triggerCollider;
    Ref<Hand> currentHand;
    BothHands<bool> triggered;
    bool waitUntilNotTriggered = false;
    bool used = false;
};

}  // namespace qh
