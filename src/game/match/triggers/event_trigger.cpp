/*
 * Turns overlaps with a station's volume into two steps of display: the station shows when the
 * local player's collider enters, and its controls show once that player is close and nearly
 * still. Enter and stay both go through Holds, which ties the volume to one avatar at a time; exit
 * hides the station and clears both flags. InitTrigger builds the volume and links it to the
 * station.
 */
#include "game/match/triggers/event_trigger.h"

#include "engine/physics/collider.h"
#include "game/avatar/avatar_player.h"
#include "game/ui/menus/ui_event_state.h"

namespace qh {

namespace {

// Compared with a squared speed, so the limit is a speed of about 0.71.
constexpr float kStillSpeedSquared = 0.5f;

/// The local player's avatar, if the collider belongs to it.
Ref<AvatarPlayer> LocalAvatarOf(const Collider& other) {
    // The search goes up through the parents, so a collider on any part below the avatar counts as
    // the avatar.
    const Ref<AvatarPlayer> avatar = other.GetObject().GetComponentInParent<AvatarPlayer>();
    return avatar && avatar->IsLocalPlayer() ? avatar : nullptr;
}

}  // namespace

void EventTrigger::Describe(Type<EventTrigger>& type) {
    QH_FIELDS(type, controllerDistance);
}

Ref<SphereCollider> EventTrigger::InitTrigger(Ref<IEventState> es, float radius, float controllerRadius) {
    if (!es) return nullptr;
    Object& walkUp = Object::Create(es->GetName() + "_walkup", es->GetTransform());
    // No offset from the station: OnTriggerStay measures from this object's position, so the
    // control distance is taken from the station's centre.
    walkUp.SetLocalPosition(kZero);
    walkUp.SetLayer(Layer::AvatarTrigger);
    SphereCollider& sphere = walkUp.AddComponent<SphereCollider>([&](SphereCollider& collider) {
        collider.SetTrigger(true);
        collider.SetRadius(radius);
    });
    walkUp.AddComponent<EventTrigger>([&](EventTrigger& trigger) {
        trigger.eventState = es;
        trigger.controllerDistance = controllerRadius;
    });
    return sphere;
}

void EventTrigger::OnEnable() {
    isTriggered = false;
    isControllerTriggered = false;
}

bool EventTrigger::Holds(Ref<AvatarPlayer> avatar) {
    // Clearing both flags makes the next test show the station again for the new avatar, and lets
    // the controls be offered anew.
    if (isTriggered && triggeredBy != avatar) isTriggered = isControllerTriggered = false;
    if (!isTriggered && eventState) {
        eventState->Show();
        isTriggered = true;
        triggeredBy = avatar;
    }
    return isTriggered;
}

void EventTrigger::OnTriggerEnter(Collider& other) {
    if (const Ref<AvatarPlayer> avatar = LocalAvatarOf(other); avatar && eventState) Holds(avatar);
}

void EventTrigger::OnTriggerStay(Collider& other) {
    const Ref<AvatarPlayer> avatar = LocalAvatarOf(other);
    // The flag is tested before Holds, so staying inside can hand the volume to a new avatar but
    // cannot start a showing; that takes an enter.
    if (!isTriggered || !eventState || !avatar || !Holds(avatar)) return;
    const float distance = Distance(avatar->Position(), Position());
    if (isControllerTriggered) {
        // Speed matters only for opening the controls. With a distance of 2.5, a player who
        // stopped at 2 may then move about and keeps them until more than 2.5 away.
        if (distance > controllerDistance) {
            eventState->HideController(avatar);
            isControllerTriggered = false;
        }
    } else if (distance <= controllerDistance && avatar->MoveVelocitySquared() < kStillSpeedSquared) {
        eventState->ShowController(avatar);
        isControllerTriggered = true;
    }
}

void EventTrigger::OnTriggerExit(Collider& other) {
    if (!isTriggered || !eventState || !LocalAvatarOf(other)) return;
    eventState->Hide();
    isTriggered = false;
    isControllerTriggered = false;
}

void EventNotifier::OnDestroy() {
    evt_OnDestroyed.Raise(&GetObject());
}

}  // namespace qh
