/*
 * Runs a hub station's walk-up panel, together with the pointer and button helpers that such
 * panels share. Creation finds the panel's parts and sets up the walk-up trigger; after that Show
 * and Hide run the panel's flows, while ShowController and HideController join and leave the
 * launch, swap hands for controllers and set the status text. While showingController is set,
 * ShowController does not join again and OnFrame polls the private-room check box. A second flag,
 * showingLocomotionMessage, records which of its two forms ShowController took, so that
 * HideController undoes the same one.
 */
#include "game/ui/menus/ui_event_state.h"

#include "engine/physics/collider.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/app/localization.h"
#include "game/avatar/avatar_player.h"
#include "game/core/game_utils.h"
#include "game/flow/action_flow.h"
#include "game/flow/general/on_button.h"
#include "game/hands/hand_controller.h"
#include "game/hands/pointers/teleport_pointer.h"
#include "game/match/triggers/event_launcher.h"
#include "game/match/triggers/event_trigger.h"

namespace qh {

namespace {

using Change = HandController::HandConfigurationChange;

void SetActive(Ref<Object> object, bool active) {
    if (object) object->SetActive(active);
}

}  // namespace

HandSelect WalkUpPanel::PointerHand() {
    const HandID pointer = HandController::ActiveLaserPointer();
    return pointer == HandID::Left    ? HandSelect::Left
           : pointer == HandID::Right ? HandSelect::Right
                                      : HandSelect::Either;
}

bool WalkUpPanel::Button(HandSelect handSelect, Ref<Collider> collider, Ref<Object> glowObject, const SoundRef& click) {
    if (!collider) return false;
    const bool pointing = HandController::PointingAt(handSelect, collider).has_value();
    // The glow is set before the trigger is looked at, so it follows the pointing even in frames
    // without a press.
    SetActive(glowObject, pointing);
    if (!pointing || !ActionFlowData::OnButton::WasPressed(ActionFlowData::ActionButton::AnyTrigger)) return false;
    if (click) click.PlayAt(collider->Position());
    return true;
}

void WalkUpPanel::ShowControllers(bool controllers, std::string_view reason) {
    HandController::ChangeHandConfiguration(!controllers, controllers, true, Change::HolsterAndReload,
                                            HandModelChange::Nothing, reason);
}

void UIEventState::Describe(Type<UIEventState>& type) {
    QH_FIELDS(type, walkupUI, walkUpDistance, controllerDistance, statusText, joinedText, unjoinedText, locomotionText,
              locomotionTextBackgroundScale, autoShowPointer, buttonClick, eventLauncher);
}

void UIEventState::Reset() {
    walkupUI = GetObject().Find("1mini");
    eventLauncher = GetComponent<EventLauncher>();
}

void UIEventState::OnCreate() {
    // An assigned launcher wins; otherwise one on the same object is taken. Without either, the
    // rest of the set-up is skipped, so there is no walk-up trigger and no show or hide flow.
    if (!eventLauncher) eventLauncher = GetComponent<EventLauncher>();
    if (!eventLauncher) {
        Log::Error("[UIEventState] ERROR: Missing EventLauncher component: [{0}]", Name());
        return;
    }
    if (walkupUI) {
        walkUpCollider = EventTrigger::InitTrigger(this, walkUpDistance, controllerDistance);
        showUI = ActionFlow::Find(walkupUI, "show");
        hideUI = ActionFlow::Find(walkupUI, "hide");
    }
    const Ref<Object> self = &GetObject();
    if (!statusText) {
        statusText = GameUtils::FindChild<TextMesh>(self, "button_text");
        statusBackground = GameUtils::FindChild(self, "join_header");
        // The width set in the scene is kept because the locomotion message overwrites it;
        // HideController passes the stored x back to SetStatusText.
        if (statusBackground) statusBackgroundScale = statusBackground->LocalScale();
    }
    SetStatusText(unjoinedText, 0.0f);

    if (const Ref<Object> uiParent = GetObject().Find("parent/ui_parent")) {
        iconArrow = GameUtils::FindChild(uiParent, "icon_arrow");
        iconExclamation = GameUtils::FindChild(uiParent, "icon_exclamation");
        privateRoomParent = uiParent->Find("parent/private_room");
        if (privateRoomParent) {
            privateTooltip = privateRoomParent->Find("parent/tooltip_text");
            privateCollider = privateRoomParent->GetComponentInChildren<Collider>(Inactive::Include);
            privateCheck = GameUtils::FindChild(privateRoomParent, "checkmark");
        }
    }
    DisablePrivateRoom();
    ShowPlayButton(true);
}

void UIEventState::OnEnable() {
    GameManager::InhibitPausing = false;
    showingController = false;
    showingLocomotionMessage = false;
    DisablePrivateRoom();
    ShowPlayButton(true);
}

void UIEventState::OnDisable() {
    if (subscribedTeleport) TeleportPointer::OnTeleportActive.Unsubscribe(this, &UIEventState::OnTeleportActive);
    subscribedTeleport = false;
}

bool UIEventState::ShowPrivateRoomOptions(bool show) {
    if (!privateRoomParent) return false;
    privateRoomParent->SetActive(show);
    return true;
}

void UIEventState::SetStatusText(std::string_view text, float backgroundHorzScale) {
    if (statusText) statusText->SetText(Localization::GetLocalizedText(text));
    // A scale of 0 changes the text only. With the default locomotionTextBackgroundScale of 3.5
    // the background's x becomes 3.5, while y and z keep their values.
    if (backgroundHorzScale > 0.0f && statusBackground) {
        Vec3 scale = statusBackground->LocalScale();
        scale.x = backgroundHorzScale;
        statusBackground->SetLocalScale(scale);
    }
}

void UIEventState::DisablePrivateRoom() {
    enablePrivateRoom = false;
    SetActive(privateCheck, false);
    SetActive(privateTooltip, false);
}

void UIEventState::ShowPlayButton(bool show) {
    SetActive(iconArrow, show);
    SetActive(iconExclamation, !show);
}

void UIEventState::TogglePrivateRoom() {
    // The choice flips even when the panel has no check mark; only the mark and the click, which
    // plays at the mark's position, depend on it.
    enablePrivateRoom = !enablePrivateRoom;
    if (!privateCheck) return;
    privateCheck->SetActive(enablePrivateRoom);
    if (buttonClick) buttonClick.PlayAt(privateCheck->Position());
}

bool UIEventState::Button(HandSelect handSelect, Ref<Collider> collider, Ref<Object> glowObject) {
    return WalkUpPanel::Button(handSelect, collider, glowObject, buttonClick);
}

void UIEventState::ShowControllers(bool controllers) {
    WalkUpPanel::ShowControllers(controllers, controllers ? "station: controllers" : "station: hands");
}

void UIEventState::OnTeleportActive(bool active) {
    // Nothing is done when teleporting starts; when it ends, the controllers are asked for again
    // if the panel still counts as showing them.
    if (!active && showingController) ShowControllers(true);
}

void UIEventState::ShowController(Ref<AvatarPlayer> avatar) {
    GameManager::InhibitPausing = true;
    if (!autoShowPointer || showingController) return;
    // In this branch the player is only told about locomotion: no event is joined and the hands
    // stay as they are. showingController is still set at the end, so that HideController takes
    // the message down.
    if (eventLauncher && eventLauncher->requiresLocomotion && GameManager::EnableTeleport()) {
        ShowPlayButton(false);
        SetStatusText(locomotionText, locomotionTextBackgroundScale);
        showingLocomotionMessage = true;
    } else {
        ShowPlayButton(true);
        ShowControllers(true);
        // A player on his way from here, searching for a match, say, is not counted in again with whoever comes.
        if (eventLauncher && !eventLauncher->IsLaunching()) eventLauncher->JoinEvent(avatar);
        SetStatusText(joinedText, 0.0f);
        if (!subscribedTeleport) TeleportPointer::OnTeleportActive.Subscribe(this, &UIEventState::OnTeleportActive);
        subscribedTeleport = true;
        showingLocomotionMessage = false;
    }
    showingController = true;
}

void UIEventState::HideController(Ref<AvatarPlayer> avatar) {
    GameManager::InhibitPausing = false;
    if (!autoShowPointer || !showingController) return;
    // After the locomotion message there is no event to leave and there are no controllers to put
    // away; only the play icon, the text and the background's width go back.
    if (showingLocomotionMessage) {
        ShowPlayButton(true);
        SetStatusText(unjoinedText, statusBackgroundScale.x);
        showingLocomotionMessage = false;
    } else {
        ShowControllers(false);
        if (eventLauncher) eventLauncher->LeaveEvent(avatar);
        SetStatusText(unjoinedText, 0.0f);
        if (subscribedTeleport) TeleportPointer::OnTeleportActive.Unsubscribe(this, &UIEventState::OnTeleportActive);
        subscribedTeleport = false;
    }
    showingController = false;
}

void UIEventState::Show() {
    DisablePrivateRoom();
    // The opposite flow is stopped first so that the two don't work on the same panel at once.
    // Clearing showingController below lets the next ShowController do its full work.
    if (hideUI) hideUI->StopActions();
    if (showUI) showUI->RestartActions();
    showingController = false;
}

void UIEventState::Hide() {
    if (showUI) showUI->StopActions();
    if (hideUI) hideUI->RestartActions();
    // Covers a panel hidden while its controls are still out. With autoShowPointer off,
    // ShowController has not changed the hands, so they are left alone.
    if (autoShowPointer && showingController) {
        ShowControllers(false);
        showingController = false;
    }
    GameManager::InhibitPausing = false;
}

void UIEventState::OnFrame() {
    if (!showingController) return;
    const bool held = ActionFlowData::OnButton::IsPressed(ActionFlowData::ActionButton::AnyTrigger);
    // After a toggle the check box isn't polled until the trigger is let go, so one pull flips it
    // once.
    if (lastPressed && held) return;
    if (Button(WalkUpPanel::PointerHand(), privateCollider, privateTooltip)) {
        TogglePrivateRoom();
        lastPressed = true;
    } else {
        lastPressed = false;
    }
}

}  // namespace qh
