/*
 * Polls the distance from both hands to a collider and fires as a hand arrives, then again only
 * after the hands have left or the left one takes over from the right. OnFrame keeps that state in
 * triggered; TriggerObjects starts the flow, or else notifies the object's components, and bumps
 * the controller of currentHand.
 */
#include "game/hands/pointers/hand_trigger.h"

#include "engine/physics/collider.h"
#include "game/flow/action_flow.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/hands/haptics_manager.h"

namespace qh {

void HandTrigger::Describe(Type<HandTrigger>& type) {
    QH_FIELDS(type, handRadius, triggerActionFlow, triggerObject, useOnce2, dontActivateOnEnable, defaultHapticsBump);
}

void HandTrigger::OnCreate() {
    triggerCollider = GetComponent<Collider>();
}

void HandTrigger::OnEnable() {
    if (dontActivateOnEnable && HandsInReach()) waitUntilNotTriggered = true;
}

bool HandTrigger::CheckHandTrigger(Ref<Object> handTransform) const {
    if (used || !handTransform || !triggerCollider) return false;
    // The comparison is strict, so a radius of 0 never fires, even with the hand inside.
    return triggerCollider->GetBounds().SqrDistance(handTransform->Position()) < Square(handRadius);
}

BothHands<bool> HandTrigger::HandsInReach() const {
    const auto hands = HandController::GetHandTransforms();
    return {CheckHandTrigger(hands.left), CheckHandTrigger(hands.right)};
}

void HandTrigger::OnFrame() {
    const BothHands<bool> inReach = HandsInReach();
    if (!inReach) {
        waitUntilNotTriggered = false;
        triggered = {};
        return;
    }
    if (waitUntilNotTriggered) return;

    // The left hand is not looked at while the right one is there.
    const HandID side = inReach.right ? HandID::Right : HandID::Left;
    // If the right hand touches first and leaves while the left stays, right is cleared and left
    // was never set, so the trigger fires again. From left to right, left stays set and nothing
    // fires.
    if (side == HandID::Left) triggered.right = false;
    const bool fires = !triggered;
    triggered[side] = true;
    currentHand = HandController::GetHand(side);
    if (fires) TriggerObjects();
}

void HandTrigger::TriggerObjects() {
    if (used) return;
    // A single-use trigger is spent before its actions run, so a call back into this method from
    // them does nothing.
    used = useOnce2;
    if (triggerActionFlow) {
        triggerActionFlow->StartActions();
    } else if (triggerObject) {
        NotifyTriggerObject();
    } else {
        Log::Error("[HandTrigger] hand trigger {} has nothing assigned to trigger", Name());
    }
    if (currentHand) HapticsManager::PlayHaptics(defaultHapticsBump, currentHand->controller);
}

void HandTrigger::NotifyTriggerObject() {
    if (!triggerObject->IsActive()) return;
    for (const Ref<Component> receiver : triggerObject->GetComponents<Component>()) {
        if (receiver && triggerCollider) Guarded(*receiver, [&] { receiver->OnTriggerEnter(*triggerCollider); });
    }
}

}  // namespace qh
