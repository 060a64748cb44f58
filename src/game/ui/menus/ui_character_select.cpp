/*
 * Runs a station where the player points at a figure and pulls the trigger to swap avatars. Show
 * and Hide switch the panel, while ShowController and HideController switch the hands to
 * controllers and back; bShowingController lets OnFrame look for a pointed figure. A valid press
 * starts SwapAvatar, which writes the choice to the profile, destroys the avatar and drops in a
 * new one. Two spawn events then call RestorePose to put player and camera back where they were,
 * and swapping blocks further presses until the routine ends.
 */
#include "game/ui/menus/ui_character_select.h"

#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"
#include "game/avatar/avatar_player.h"
#include "game/body/tracked/tracked_body_networked.h"
#include "game/core/game_utils.h"
#include "game/flow/action_flow.h"
#include "game/flow/general/on_button.h"
#include "game/hands/hand_controller.h"
#include "game/hands/pointers/teleport_pointer.h"
#include "game/match/triggers/event_trigger.h"
#include "game/net/net_manager.h"
#include "game/presentation/camera/scene_camera.h"

namespace qh {
namespace {

using Change = HandController::HandConfigurationChange;

// Waited once before the old avatar is destroyed and once after, 0.15 seconds in all.
constexpr float kSwapStepSecs = 0.075f;
/// How long a swap waits for the new avatar before it takes presses again.
constexpr float kSpawnWaitSecs = 5.0f;

// With neither hand's laser pointer active, either hand may point.
HandSelect PointingHand() {
    switch (HandController::ActiveLaserPointer()) {
        case HandID::Left: return HandSelect::Left;
        case HandID::Right: return HandSelect::Right;
        default: return HandSelect::Either;
    }
}

}  // namespace

void UICharacterSelect::UICharacterVariation::Describe(Type<UICharacterVariation>& type) {
    QH_FIELDS(type, tooltip, parentObject, variation);
}

void UICharacterSelect::Describe(Type<UICharacterSelect>& type) {
    QH_FIELDS(type, walkupUI, walkUpDistance, controllerDistance, showMenuSound, hideMenuSound, buttonClick,
              buttonNormalScale, buttonHoverScale, buttonHoverScaleRate, buttonUnHoverScaleRate, characterVariations,
              selectionObject, selectionObjectOffset);
}

// Without a panel the station switches itself off before it sets up a trigger. A figure whose
// "trigger" child is not found keeps a null collider, and OnFrame passes over it.
void UICharacterSelect::OnCreate() {
    if (!walkupUI) {
        GetObject().SetActive(false);
        return;
    }
    walkUpCollider = EventTrigger::InitTrigger(this, walkUpDistance, controllerDistance);
    showUI = ActionFlow::Find(walkupUI, "show");
    hideUI = ActionFlow::Find(walkupUI, "hide");
    for (UICharacterVariation& choice : characterVariations) {
        choice.triggerCollider = GameUtils::FindChild<Collider>(choice.parentObject, "trigger");
    }
}

void UICharacterSelect::OnDisable() {
    // A swap under way still finishes: its handlers belong to this component.
    StopListeningToTeleport();
}

// The exchange clears the flag as it reads it, so OnDisable, HideController and Hide can each call
// this in whatever order.
void UICharacterSelect::StopListeningToTeleport() {
    if (std::exchange(subscribedTeleport, false)) {
        TeleportPointer::OnTeleportActive.Unsubscribe(this, &UICharacterSelect::OnTeleportActive);
    }
}

void UICharacterSelect::ShowControllers(bool controllers) {
    HandController::ChangeHandConfiguration(!controllers, controllers, true, Change::HolsterAndReload,
                                            HandModelChange::Nothing, "", false);
}

// Asks for the controllers again once a teleport ends, as long as the station is still showing
// them.
void UICharacterSelect::OnTeleportActive(bool active) {
    if (!active && bShowingController) ShowControllers(true);
}

void UICharacterSelect::Show() {
    if (hideUI) hideUI->StopActions();
    if (showUI) showUI->RestartActions();
    // The next ShowController then goes through its whole entry again. A subscription that is
    // still open is not doubled, because subscribedTeleport tracks it separately.
    bShowingController = false;
    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    if (!profile) return;
    // Puts the marker under the figure the profile has now; if no figure offers that variation,
    // the marker stays where it was.
    for (const UICharacterVariation& choice : characterVariations) {
        if (choice.variation == profile->GetAvatarVariation() && choice.parentObject) {
            SelectVariation(choice);
            break;
        }
    }
}

void UICharacterSelect::ShowController(Ref<AvatarPlayer> /*avatar*/) {
    // Set before the early return, so a repeated call renews the block on pausing without playing
    // the sound again.
    GameManager::InhibitPausing = true;
    if (bShowingController) return;
    showMenuSound.PlayAt(Position());
    ShowControllers(true);
    if (!std::exchange(subscribedTeleport, true)) {
        TeleportPointer::OnTeleportActive.Subscribe(this, &UICharacterSelect::OnTeleportActive);
    }
    bShowingController = true;
}

void UICharacterSelect::HideController(Ref<AvatarPlayer> /*avatar*/) {
    GameManager::InhibitPausing = false;
    if (!bShowingController) return;
    hideMenuSound.PlayAt(Position());
    ShowControllers(false);
    StopListeningToTeleport();
    bShowingController = false;
}

// Does the work of HideController without its sound, as the player may leave with the controllers
// still shown. SwapAvatar asks for no save itself; the request is made here.
void UICharacterSelect::Hide() {
    if (showUI) showUI->StopActions();
    if (hideUI) hideUI->RestartActions();
    if (bShowingController) {
        ShowControllers(false);
        bShowingController = false;
    }
    // A hidden station hears no teleport.
    StopListeningToTeleport();
    GameManager::InhibitPausing = false;
    if (const Ref<GameManager> manager = GameManager::Instance()) manager->SaveGameState();
}

void UICharacterSelect::OnFrame() {
    if (!bShowingController) return;
    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    if (!profile) return;
    const HandSelect hand = PointingHand();
    bool pointed = false;
    for (UICharacterVariation& choice : characterVariations) {
        if (!choice.parentObject || !choice.triggerCollider) continue;
        if (!HandController::PointingAt(hand, choice.triggerCollider)) continue;
        pointed = true;
        // Focus follows the pointer with or without a press, so the figure grows before it is
        // chosen.
        SetFocusedVariation(&choice);
        if (!ActionFlowData::OnButton::WasPressed(ActionFlowData::ActionButton::RemoteTrigger)) continue;
        // A press while a swap runs would find no avatar, or drop in a second one.
        if (swapping || choice.variation == profile->GetAvatarVariation()) return;
        const CharacterVariation variation = choice.variation;
        // The figure's variation is authored data, so it is checked against its character before
        // the profile or the avatar is touched.
        if (!PlayerProfile::ValidateVariation(PlayerProfile::GetCharacterFromVariation(variation), variation)) {
            Log::Error("[CharacterSelect] {} offers no character ({})", choice.parentObject->Name(), int(variation));
            return;
        }
        StartRoutine(SwapAvatar(profile, choice));
        return;
    }
    // Reached with pointed still false when no figure was hit, which lets the last one shrink
    // back.
    if (!pointed) SetFocusedVariation(nullptr);
}

// Shrinks the figure that loses focus and grows the one that gains it. Null means no focus. The
// tween callbacks and focusedVariation hold pointers into characterVariations, so its elements
// must stay in place.
void UICharacterSelect::SetFocusedVariation(UICharacterVariation* variation) {
    if (variation == focusedVariation) return;
    const float now = Time::Now();
    if (UICharacterVariation* previous = focusedVariation; previous && previous->parentObject) {
        previous->tween.Cancel();
        previous->tweenStart = now;
        // Both rate fields are used as durations in seconds. The start time noted above lets a
        // quick return measure how far the shrink has come.
        previous->tween = Tweens::Scale(*previous->parentObject, Vec3(buttonNormalScale), buttonUnHoverScaleRate)
                              .SetEase(Ease::easeOutElastic)
                              .OnComplete({this, [previous] { previous->tween = {}; }});
    }
    focusedVariation = variation;
    if (!variation || !variation->parentObject) return;
    // Coming back to a figure that is still shrinking grows it for as long as it has shrunk.
    float secs = buttonHoverScaleRate;
    // If the pointer comes back 0.1 seconds into the shrink, the figure grows for 0.1 seconds
    // instead of buttonHoverScaleRate. Completed tweens are reset, so IsRunning means one is
    // really under way.
    if (variation->tween.IsRunning()) {
        secs = now - variation->tweenStart;
        variation->tween.Cancel();
    }
    variation->tweenStart = now;
    variation->tween = Tweens::Scale(*variation->parentObject, Vec3(buttonHoverScale), secs)
                           .SetEase(Ease::easeOutQuad)
                           .OnComplete({this, [variation] { variation->tween = {}; }});
}

// As a child of the figure the marker grows and shrinks with it. Its zero height makes it flat,
// and its 1.1 is relative to the figure's own scale.
void UICharacterSelect::SelectVariation(const UICharacterVariation& variation) {
    if (!selectionObject || !variation.parentObject) return;
    selectionObject->SetParent(variation.parentObject, Keep::LocalPose);
    selectionObject->SetLocalPosition(Vec3(0.0f, selectionObjectOffset, 0.0f));
    selectionObject->SetLocalRotation(kIdentity);
    selectionObject->SetLocalScale(Vec3(1.1f, 0.0f, 1.1f));
}

// The routine holds choice by reference across its waits, so characterVariations must not be
// resized or reordered until it ends.
Routine UICharacterSelect::SwapAvatar(Ref<PlayerProfile> profile, const UICharacterVariation& choice) {
    // Set before the first wait, so that a press in the next frame cannot start a second swap.
    swapping = true;
    const CharacterVariation variation = choice.variation;
    Log::Info("[CharacterSelect] Changing player avatar to: {}", EnumName(variation));
    if (choice.triggerCollider) buttonClick.PlayAt(choice.triggerCollider->Position());
    const Ref<AvatarPlayer> avatar = AvatarPlayer::GetLocalAvatar();
    const Ref<SceneCamera> camera = SceneCamera::Find(CameraType::Main);

    const PlayerProfile::Character character = PlayerProfile::GetCharacterFromVariation(variation);
    // The drop-in call further down is given no variation, so the profile has to hold the new
    // choice before it.
    profile->SetSelectedCharacter(character);
    profile->SetCharacterVariation(character, variation);

    // The poses have to be read while the old avatar still exists; RestorePose uses them after the
    // new one has spawned.
    if (avatar) {
        cachedPosition = avatar->Position();
        cachedRotation = avatar->Rotation();
        avatar->ReleaseWeapons(false);
    }
    if (camera) {
        cachedCameraPosition = camera->Position();
        cachedCameraRotation = camera->Rotation();
    }
    co_await Seconds(kSwapStepSecs);
    if (avatar) Network::Destroy(&avatar->GetObject());
    co_await Seconds(kSwapStepSecs);

    // Count and subscriptions come before the drop-in, so that an event raised during that call is
    // not missed.
    spawnEventsLeft = 2;
    AvatarBase::OnLocalPlayerSpawned.Subscribe(this, &UICharacterSelect::OnLocalPlayerSpawned);
    TrackedBodyNetworked::OnAfterSpawned.Subscribe(this, &UICharacterSelect::OnAfterBodySpawned);
    NetManager::DropInNetworkPlayer(true, NetManager::SpawnLocation{cachedPosition, cachedCameraRotation});
    SelectVariation(choice);
    // Ends when both events have come, or after kSpawnWaitSecs if one or both stay out.
    for (float waited = 0.0f; spawnEventsLeft > 0 && waited < kSpawnWaitSecs; waited += Time::Delta()) {
        co_await NextFrame();
    }
    // Handlers left subscribed would move the player at some later, unrelated spawn. One of them
    // may already have removed itself.
    if (spawnEventsLeft > 0) {
        Log::Warning("[CharacterSelect] The new avatar did not appear");
        AvatarBase::OnLocalPlayerSpawned.Unsubscribe(this, &UICharacterSelect::OnLocalPlayerSpawned);
        TrackedBodyNetworked::OnAfterSpawned.Unsubscribe(this, &UICharacterSelect::OnAfterBodySpawned);
    }
    swapping = false;
}

// Unsubscribes itself first, so that it counts once for each swap.
void UICharacterSelect::OnLocalPlayerSpawned(Ref<AvatarBase> /*avatar*/, Vec3 /*position*/, Vec3 /*forward*/) {
    AvatarBase::OnLocalPlayerSpawned.Unsubscribe(this, &UICharacterSelect::OnLocalPlayerSpawned);
    RestorePose();
}

void UICharacterSelect::OnAfterBodySpawned() {
    TrackedBodyNetworked::OnAfterSpawned.Unsubscribe(this, &UICharacterSelect::OnAfterBodySpawned);
    RestorePose();
}

// Runs once for each of the two events, taking the count from 2 to 1 to 0. The order of the events
// does not matter: the pose and the controllers are set after either, so they are set again after
// the later one.
void UICharacterSelect::RestorePose() {
    --spawnEventsLeft;
    if (const Ref<AvatarPlayer> avatar = AvatarPlayer::GetLocalAvatar()) {
        avatar->GetObject().SetPosition(cachedPosition);
        avatar->GetObject().SetRotation(cachedRotation);
    }
    if (const Ref<SceneCamera> camera = SceneCamera::Find(CameraType::Main)) {
        camera->GetObject().SetPosition(cachedCameraPosition);
        camera->GetObject().SetRotation(cachedCameraRotation);
    }
    ShowControllers(true);
}

}  // namespace qh
