/*
 * Runs actions when an avatar enters a volume and others when that same avatar leaves.
 * currentAvatar remembers who is inside and keeps further entries out until the exit clears it. A
 * trigger in a group also reports both events to the group and plays its sounds.
 */
#include "game/avatar/triggers/avatar_trigger.h"

#include "engine/physics/collider.h"
#include "game/avatar/avatar_player.h"
#include "game/avatar/triggers/avatar_trigger_group.h"
#include "game/flow/action_flow.h"

namespace qh {

void AvatarTrigger::Describe(Type<AvatarTrigger>& type) {
    QH_FIELDS(type, actions, exitActions, localPlayerOnly, nextTriggerDelaySecs, enabledVisualIndicator,
              disabledVisualIndicator, activatedSound, deactivatedSound);
}

Ref<AvatarPlayer> AvatarTrigger::PlayerOf(const Collider& collider) {
    return collider.GetComponentInParent<AvatarPlayer>();
}

void AvatarTrigger::OnCreate() {
    GetObject().SetLayer(Layer::AvatarTrigger);
    const Ref<Collider> collider = GetComponent<Collider>();
    if (!collider) {
        Log::Error("[AvatarTrigger] AvatarTrigger without a collider! Disabling");
        SetEnabled(false);
        return;
    }
    collider->SetTrigger(true);
}

void AvatarTrigger::OnEnable() {
    ShowVisuals(false);
}

void AvatarTrigger::ShowVisuals(bool enabled) {
    if (enabledVisualIndicator) enabledVisualIndicator->SetActive(enabled);
    if (disabledVisualIndicator) disabledVisualIndicator->SetActive(!enabled);
}

// Joining a group limits the trigger to the local player, whatever was configured.
void AvatarTrigger::SetTriggerGroup(Ref<AvatarTriggerGroup> group) {
    triggerGroup = group;
    localPlayerOnly = true;
}

// Marks the trigger as occupied without running actions; while an avatar is set, OnTriggerEnter
// ignores new contacts.
void AvatarTrigger::SetCurrentAvatar(int viewID) {
    currentAvatar = AvatarBase::FindAvatar(viewID);
}

void AvatarTrigger::OnTriggerEnter(Collider& other) {
    // Contacts reach a disabled trigger too, and one that worked once has switched itself off.
    if (!IsEnabled()) return;
    if (currentAvatar || Time::Now() < nextTriggerTime) return;
    const Ref<AvatarPlayer> avatar = PlayerOf(other);
    // Without localPlayerOnly, a collider that belongs to no player works the trigger too, and
    // currentAvatar then stays null.
    if (localPlayerOnly && (!avatar || !avatar->IsLocalPlayer())) return;

    currentAvatar = avatar;
    if (actions) actions->RestartActions();
    ShowVisuals(true);
    if (triggerGroup) {
        triggerGroup->SendTriggerActivated(*this, avatar, true);
        activatedSound.PlayAt(Position());
    }
    // A negative delay means the trigger works once. Zero allows the next entry as soon as the
    // avatar has left, and 5 refuses entries for 5 seconds after this one.
    if (nextTriggerDelaySecs < 0.0f) {
        SetEnabled(false);
    } else {
        nextTriggerTime = Time::Now() + nextTriggerDelaySecs;
    }
}

void AvatarTrigger::OnTriggerExit(Collider& other) {
    const Ref<AvatarPlayer> avatar = PlayerOf(other);
    if (localPlayerOnly && (!avatar || !avatar->IsLocalPlayer())) return;
    // Someone else leaving changes nothing. There is no check for being enabled, so a trigger that
    // switched itself off on entry still finishes with its exit actions.
    if (Ref<AvatarBase>(avatar) != currentAvatar) return;

    currentAvatar = nullptr;
    if (exitActions) exitActions->StartActions();
    ShowVisuals(false);
    if (triggerGroup) {
        triggerGroup->SendTriggerActivated(*this, nullptr, false);
        deactivatedSound.PlayAt(Position());
    }
}

}  // namespace qh
