/*
 * Drives the walk-up settings panel with its options, volume and controls pages, plus a smaller
 * panel that chooses between thumbstick and teleport movement. OnCreate looks up the button and
 * slider parts once. While showingController is set, OnFrame polls the page in view, writes
 * changes into the user profile, and UpdateInfo redraws the widgets from that profile. lastPressed
 * and lastActiveSlider carry the trigger's state from frame to frame. ApplySettings copies the
 * profile to the vignette and voice chat, and Hide also saves the game state. The smaller panel
 * saves when it is disabled.
 */
#include "game/ui/menus/ui_settings_menu.h"

#include "engine/physics/collider.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/app/game_versions.h"
#include "game/app/localization.h"
#include "game/core/game_utils.h"
#include "game/flow/action_flow.h"
#include "game/flow/general/on_button.h"
#include "game/hands/hand_controller.h"
#include "game/hands/pointers/teleport_pointer.h"
#include "game/match/triggers/event_trigger.h"
#include "game/net/voice/voip_manager.h"
#include "game/presentation/screen/screen_flash.h"

namespace qh {
namespace {

using SoundLevel = PlayerProfile::SoundLevel;
using ActionFlowData::ActionButton;
using ActionFlowData::OnButton;

// Slider rounds its result to this step, even after picking a stop from a table.
constexpr float kSliderStep = 0.05f;
// Handle stops for the turn rates below. Past the first, a stop is about its rate over 360, such
// as 90 / 360 = 0.25. The code does not pair the tables by index: ProcessControls turns a stop
// back into a rate with FindNearest, so a new rate needs a stop that lands closest to it.
constexpr std::array kTurnRateStops{0.0f, 0.0694f, 0.125f, 0.1667f, 0.25f,  0.333f,   0.41667f,
                                    0.5f, 0.5833f, 0.666f, 0.75f,   0.833f, 0.91667f, 1.0f};
constexpr std::array kTurnRates{10.0f,  25.0f,  45.0f,  60.0f,  90.0f,  120.0f, 150.0f,
                                180.0f, 210.0f, 240.0f, 270.0f, 300.0f, 330.0f, 360.0f};
// Scaled by kMaxSnapTurn, these give snap turns of 0, 15, 30, 45 and 60.
constexpr std::array kSnapStops{0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
constexpr float kMinTurnRate = 10.0f, kMaxTurnRate = 360.0f, kMaxSnapTurn = 60.0f;

void SetActive(const Ref<Object>& object, bool active) {
    GameUtils::SetActiveSelf(object, active);
}

// Labels can be missing from the panel, so an empty reference is skipped and callers need no check
// of their own.
void SetText(const Ref<TextMesh>& text, std::string_view value) {
    if (text) text->SetText(value);
}

// Rounds up, so a small fraction above zero does not read as 0%: 0.004 shows as 1%.
std::string Percent(float fraction) {
    return fmt::format("{}%", CeilToInt(fraction * 100.0f));
}

}  // namespace

void UISettingsMenu::ControlsOptions::Describe(Type<ControlsOptions>& type) {
    QH_FIELDS(type, controlsButtonParent, controlsParent, immersiveButtonParent, comfortButtonParent,
              virtualMovementTooltip, teleportMovementTooltip, resetDefaultsButtonParent, directionalParent,
              speedParent, comfortParent);
}

void UISettingsMenu::HandednessOptions::Describe(Type<HandednessOptions>& type) {
    QH_FIELDS(type, leftHandButtonParent, rightHandButtonParent, swapControllersParent);
}

void UISettingsMenu::DirectionalControl::Describe(Type<DirectionalControl>& type) {
    QH_FIELDS(type, directionalHeadButtonParent, directionalHandButtonParent);
}

void UISettingsMenu::TurningOptions::Describe(Type<TurningOptions>& type) {
    QH_FIELDS(type, smoothTurningParent, turnRateParent, snapTurnParent);
}

void UISettingsMenu::SpeedOptions::Describe(Type<SpeedOptions>& type) {
    QH_FIELDS(type, speedParent, defaultSpeedText);
}

void UISettingsMenu::ComfortOptions::Describe(Type<ComfortOptions>& type) {
    QH_FIELDS(type, comfortParent, disabledText);
}

void UISettingsMenu::Describe(Type<UISettingsMenu>& type) {
    QH_FIELDS(type, walkupUI, walkUpDistance, controllerDistance, optionsButtonParent, optionsParent,
              volumeButtonParent, volumeParent, partyVoipParent, pushToTalkParent, laserSightsParent, casualModeParent,
              casualModeActions, replayTutorialParent, replayTutorialActions, languageParent, buildInfo, soundsParent,
              musicParent, voiceParent, voiceDisabledText, subtitlesParent, controlOptions, handednessOptions,
              directionalControl, turningOptions, speedOptions, comfortOptions, showMenuSound, hideMenuSound,
              buttonClick);
}

// Fills walkupUI by object name. OnCreate switches the panel off if the field is still empty by
// then.
void UISettingsMenu::Reset() {
    walkupUI = GetObject().Find("1mini");
}

// Returns val itself when the list is empty. The strict comparison keeps the earlier entry on a
// tie: with kTurnRates, 35 is 10 away from both 25 and 45 and gives 25.
float UISettingsMenu::FindNearest(float val, std::span<const float> validValues) {
    float nearest = val;
    float best = kInfinity;
    for (const float candidate : validValues) {
        if (const float difference = std::abs(candidate - val); difference < best) {
            best = difference;
            nearest = candidate;
        }
    }
    return nearest;
}

// Collects the parts of one button by child name. A null parent gives an empty Press, which is how
// the optional buttons are allowed to be absent. Inactive colliders are included because a button
// may sit on a page that is switched off during the lookup.
UISettingsMenu::Press UISettingsMenu::FindPress(Ref<Object> parent) {
    if (!parent) return {};
    return {.collider = parent->GetComponentInChildren<Collider>(Inactive::Include),
            .glow = GameUtils::FindChild(parent, "header_bg_glow"),
            .tooltip = GameUtils::FindChild(parent, "tooltip_text"),
            .check = GameUtils::FindChild(parent, "checkmark")};
}

// Same lookup for a slider. The two end markers define its travel, and Slider ignores a slide that
// lacks its collider or either marker.
UISettingsMenu::Slide UISettingsMenu::FindSlide(Ref<Object> parent) {
    if (!parent) return {};
    return {.collider = parent->GetComponentInChildren<BoxCollider>(Inactive::Include),
            .handle = GameUtils::FindChild(parent, "slider"),
            .text = GameUtils::FindChild<TextMesh>(parent, "text_value"),
            .left = GameUtils::FindChild(parent, "end_left"),
            .right = GameUtils::FindChild(parent, "end_right")};
}

void UISettingsMenu::OnCreate() {
    // Only these references are required, and one missing switches the whole object off before any
    // lookup. Casual mode, subtitles, movement mode, turning, speed and vignette parts are not in
    // the list, so code that uses them has to cope with empty ones.
    const bool complete = walkupUI && optionsButtonParent && volumeButtonParent &&
                          controlOptions.controlsButtonParent && partyVoipParent && laserSightsParent &&
                          pushToTalkParent && languageParent && buildInfo && soundsParent && musicParent &&
                          voiceParent && handednessOptions.leftHandButtonParent &&
                          handednessOptions.rightHandButtonParent && handednessOptions.swapControllersParent &&
                          directionalControl.directionalHeadButtonParent &&
                          directionalControl.directionalHandButtonParent && replayTutorialParent;
    if (!complete) return GetObject().SetActive(false);

    walkUpCollider = EventTrigger::InitTrigger(this, walkUpDistance, controllerDistance);
    // Either flow may be absent; Show and Hide test them before use.
    showUI = ActionFlow::Find(walkupUI, "show");
    hideUI = ActionFlow::Find(walkupUI, "hide");

    optionsButton = FindPress(optionsButtonParent);
    volumeButton = FindPress(volumeButtonParent);
    controlsButton = FindPress(controlOptions.controlsButtonParent);
    partyVoip = FindPress(partyVoipParent);
    pushToTalk = FindPress(pushToTalkParent);
    laserSights = FindPress(laserSightsParent);
    casualMode = FindPress(casualModeParent);
    replayTutorial = FindPress(replayTutorialParent);
    subtitles = FindPress(subtitlesParent);
    languageLeft.collider = GameUtils::FindChild<Collider>(languageParent, "trigger_left");
    languageRight.collider = GameUtils::FindChild<Collider>(languageParent, "trigger_right");
    immersive = FindPress(controlOptions.immersiveButtonParent);
    comfort = FindPress(controlOptions.comfortButtonParent);
    resetDefaults = FindPress(controlOptions.resetDefaultsButtonParent);
    leftHand = FindPress(handednessOptions.leftHandButtonParent);
    rightHand = FindPress(handednessOptions.rightHandButtonParent);
    swapControllers = FindPress(handednessOptions.swapControllersParent);
    head = FindPress(directionalControl.directionalHeadButtonParent);
    hand = FindPress(directionalControl.directionalHandButtonParent);
    smoothTurning = FindPress(turningOptions.smoothTurningParent);
    sounds = FindSlide(soundsParent);
    music = FindSlide(musicParent);
    voice = FindSlide(voiceParent);
    turnRate = FindSlide(turningOptions.turnRateParent);
    snapTurn = FindSlide(turningOptions.snapTurnParent);
    speed = FindSlide(speedOptions.speedParent);
    vignette = FindSlide(comfortOptions.comfortParent);
    // Looked up from the comfort button's parent, since this one label describes whichever
    // movement mode is chosen. UpdateInfo swaps its text.
    if (controlOptions.comfortButtonParent) {
        controlsTooltip = GameUtils::FindChild<TextMesh>(controlOptions.comfortButtonParent->Parent(), "tooltip_text");
    }
    // Has to follow the lookups above, because it writes into the labels, handles and checkmarks
    // they found.
    LoadSettings();
    ShowPage(Pages::Options);
}

void UISettingsMenu::OnStart() {
    // Decided once at start, so the replay button is offered only if the town is loaded at that
    // moment.
    SetActive(replayTutorialParent, GameManager::IsTownLoaded());
}

// Clears state that a disable in the middle of use can leave behind, since OnDisable drops only
// the teleport subscription.
void UISettingsMenu::OnEnable() {
    GameManager::InhibitPausing = false;
    showingController = false;
}

// The static teleport event must not keep a handler on a disabled panel. The flag makes sure that
// only a live subscription is removed.
void UISettingsMenu::OnDisable() {
    if (subscribedTeleport) TeleportPointer::OnTeleportActive.Unsubscribe(this, &UISettingsMenu::OnTeleportActive);
    subscribedTeleport = false;
}

void UISettingsMenu::ShowControllers(bool controllers) {
    WalkUpPanel::ShowControllers(controllers, controllers ? "settings: controllers" : "settings: hands");
}

// Shows the controllers again once a teleport ends while the panel is still in use. The
// showingController test also makes the handler do nothing after Hide, which leaves the
// subscription in place.
void UISettingsMenu::OnTeleportActive(bool active) {
    if (!active && showingController) ShowControllers(true);
}

// Refreshes values before the panel appears and reopens the page that was last in view. The hide
// flow is stopped first so that the two flows do not run against each other.
void UISettingsMenu::Show() {
    LoadSettings();
    ShowPage(currentPage);
    if (hideUI) hideUI->StopActions();
    if (showUI) showUI->RestartActions();
    showingController = false;
}

void UISettingsMenu::ShowController(Ref<AvatarPlayer> /*avatar*/) {
    // Set ahead of the early return, so a repeated call still blocks pausing while the sound and
    // subscription happen once.
    GameManager::InhibitPausing = true;
    if (showingController) return;
    showMenuSound.PlayAt(Position());
    ShowControllers(true);
    // The flag prevents a second subscription when an earlier Hide left the first one active.
    if (!subscribedTeleport) TeleportPointer::OnTeleportActive.Subscribe(this, &UISettingsMenu::OnTeleportActive);
    subscribedTeleport = true;
    showingController = true;
}

// Undoes ShowController but does not save; writing the game state is left to Hide. Pausing is
// allowed again even if the controllers were not showing.
void UISettingsMenu::HideController(Ref<AvatarPlayer> /*avatar*/) {
    GameManager::InhibitPausing = false;
    if (!showingController) return;
    hideMenuSound.PlayAt(Position());
    ShowControllers(false);
    if (subscribedTeleport) TeleportPointer::OnTeleportActive.Unsubscribe(this, &UISettingsMenu::OnTeleportActive);
    subscribedTeleport = false;
    showingController = false;
}

void UISettingsMenu::Hide() {
    if (showUI) showUI->StopActions();
    if (hideUI) hideUI->RestartActions();
    if (showingController) {
        ShowControllers(false);
        showingController = false;
    }
    GameManager::InhibitPausing = false;
    // Slider moves and button presses change only the profile in memory, so this is where the
    // panel's changes get saved.
    ApplySettings(true);
}

// The glow is handed on only on request. For the other buttons UpdateInfo or ShowPage uses the
// glow to mark the current choice, so pointing at them must not alter it.
bool UISettingsMenu::Button(const Press& press, bool withGlow) {
    return WalkUpPanel::Button(WalkUpPanel::PointerHand(), press.collider, withGlow ? press.glow : nullptr,
                               buttonClick);
}

// Returns the new fraction while a trigger is held and the pointer is on the slide, otherwise
// nothing. Callers rely on the empty result to leave the stored setting alone.
std::optional<float> UISettingsMenu::Slider(const Slide& slide, std::span<const float> validValues, bool exclusive) {
    if (!slide.collider || !slide.left || !slide.right) return std::nullopt;
    // With exclusive set, a drag that began on one slider cannot move another that the pointer
    // crosses. OnFrame clears lastActiveSlider once the trigger is released.
    if (exclusive && lastActiveSlider && lastActiveSlider != slide.collider) return std::nullopt;
    if (!OnButton::IsPressed(ActionButton::AnyTrigger)) return std::nullopt;
    const auto pointing = HandController::PointingAt(WalkUpPanel::PointerHand(), slide.collider);
    if (!pointing) return std::nullopt;
    const Vec3 point = slide.collider->ClosestPoint(pointing->position);
    // Measured on world x alone, from 0 at the left marker to 1 at the right, so the two markers
    // must differ in x.
    float fraction = InverseLerp(slide.left->Position().x, slide.right->Position().x, point.x);
    if (!validValues.empty()) fraction = FindNearest(fraction, validValues);
    // Runs after the stop is chosen, so the result can differ from the table: stop 0.333 / 0.05 is
    // 6.66, rounds to 7 and returns 0.35.
    fraction = Round(fraction / kSliderStep) * kSliderStep;
    if (slide.handle) slide.handle->SetPosition(Lerp(slide.left->Position(), slide.right->Position(), fraction));
    return fraction;
}

// Places the handle for a stored value without a drag. It works in local positions, so the handle
// and both end markers need a common parent to line up.
void UISettingsMenu::InitSlider(const Slide& slide, float pct) {
    if (!slide.handle || !slide.left || !slide.right) return;
    slide.handle->SetLocalPosition(Lerp(slide.left->LocalPosition(), slide.right->LocalPosition(), pct));
}

// Turns a fraction into a whole level from 0 to 100, so 0.5 becomes 50. The level goes through
// GameManager rather than straight into the profile as the other settings do.
void UISettingsMenu::SetVolume(SoundLevel setting, const Slide& slide, float vol) {
    const int level = Clamp(FloorToInt(vol * 100.0f), 0, 100);
    SetText(slide.text, std::to_string(level));
    GameManager::SetSoundLevel(setting, level, true);
}

// Reverse of SetVolume: level 35 puts the handle at 0.35. The level is shown as 90 if there is no
// profile. The voice notice appears only at exactly 0.
void UISettingsMenu::GetVolume(SoundLevel setting, const Slide& slide) {
    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    const int level = profile ? profile->GetSoundLevel(setting) : 90;
    SetText(slide.text, std::to_string(level));
    if (slide.collider && slide.handle) InitSlider(slide, Clamp(float(level) / 100.0f, 0.0f, 1.0f));
    if (setting == SoundLevel::Voip) SetActive(voiceDisabledText, level == 0);
}

void UISettingsMenu::OnFrame() {
    if (!showingController) return;
    const bool held = OnButton::IsPressed(ActionButton::AnyTrigger);
    // A press acts once: after a button fires, nothing is polled or redrawn until the trigger is
    // let go. Slider drags do not set lastPressed, so they continue from frame to frame.
    if (held && lastPressed) return;
    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    if (!profile) return;
    bool pressed = true;
    bool moved = false;
    if (Button(optionsButton)) {
        ShowPage(Pages::Options);
    } else if (Button(volumeButton)) {
        ShowPage(Pages::Volume);
    } else if (Button(controlsButton)) {
        ShowPage(Pages::Controls);
    } else {
        pressed = false;
    }
    // ShowPage has already updated currentPage, so a page opened this frame is also processed this
    // frame.
    if (currentPage == Pages::Controls) pressed |= ProcessControls(*profile, moved);
    if (currentPage == Pages::Volume) pressed |= ProcessVolume(*profile, moved);
    if (currentPage == Pages::Options && ProcessOptions(*profile)) {
        pressed = true;
        ApplySettings(false);
    }
    // Runs after the input handling so the widgets show this frame's changes, and also picks up
    // profile changes made elsewhere, such as by the casual mode flow.
    UpdateInfo();
    lastPressed = pressed;
    // Ends the exclusive drag only when the trigger is up. Leaving the slide with the trigger
    // still held keeps the claim.
    if (!moved && !held) lastActiveSlider = nullptr;
}

bool UISettingsMenu::ProcessControls(PlayerProfile& profile, bool& moved) {
    bool pressed = false;
    // Stores value if the button fired, adds the press to the page's result and returns fired. In
    // the paired choices below, the second button is tested only if the first did not fire.
    // Toggles pass the negated field, which is worked out before the call.
    const auto set = [&](bool fired, bool& field, bool value) {
        if (fired) field = value;
        pressed |= fired;
        return fired;
    };
    if (!set(Button(immersive), profile.enableTeleport, false)) set(Button(comfort), profile.enableTeleport, true);
    if (!set(Button(leftHand), profile.rightHandDominant, false))
        set(Button(rightHand), profile.rightHandDominant, true);
    set(Button(swapControllers), profile.swapMovementControllers, !profile.swapMovementControllers);
    if (!set(Button(head), profile.headSteering, true)) set(Button(hand), profile.headSteering, false);
    set(Button(smoothTurning), profile.enableSmoothTurning, !profile.enableSmoothTurning);

    // Records the slider as the owner of the drag and marks the frame as moved, then passes the
    // fraction through so it can be used inside the conditions below.
    const auto track = [&](const Slide& slide, std::optional<float> fraction) {
        if (fraction) {
            lastActiveSlider = slide.collider;
            moved = true;
        }
        return fraction;
    };
    if (profile.enableSmoothTurning) {
        // Only the slider for the active turning mode is read, matching the one UpdateInfo shows.
        // Both turning sliders pass false for exclusive, so they can take over a drag that began
        // elsewhere.
        if (const auto f = track(turnRate, Slider(turnRate, kTurnRateStops, false))) {
            // The second snap is needed because the fraction is rounded and the range starts at
            // 10. For example, 0.35 gives 10 + 0.35 * 350 = 132.5, and the nearest listed rate is
            // 120.
            profile.smoothTurnRate = FindNearest(Lerp(kMinTurnRate, kMaxTurnRate, *f), kTurnRates);
            SetText(turnRate.text, fmt::format("{:.0f}", profile.smoothTurnRate));
        }
    } else if (const auto f = track(snapTurn, Slider(snapTurn, kSnapStops, false))) {
        profile.snapTurnIncrement = Lerp(0.0f, kMaxSnapTurn, *f);
        SetText(snapTurn.text, fmt::format("{:.0f}", profile.snapTurnIncrement));
    }
    // The lower bound keeps the player able to move: the far left stores 0.1, and UpdateInfo then
    // moves the handle back to that value.
    if (const auto f = track(speed, Slider(speed))) profile.moveSpeedScalar = Clamp((*f * 0.1f) / 0.1f, 0.1f, 1.0f);
    const auto level = track(vignette, Slider(vignette));
    if (level) {
        profile.comfortVignetteLevel = Clamp((*level * 0.1f) / 0.1f, 0.0f, 1.0f);
        // Comfort mode has no switch of its own here; it follows the level and goes off at 0.
        profile.enableComfortMode = profile.comfortVignetteLevel > 0.0f;
    }
    ScreenFlash::vignetteEnabled = profile.enableComfortMode;
    ScreenFlash::vignetteStrengthScale = profile.comfortVignetteLevel;
    // Holds the chosen strength only in frames where the vignette slider is being dragged above 0,
    // so the player can judge it. Other frames set it back to -1.
    ScreenFlash::forceVignetteStrength =
        level && profile.comfortVignetteLevel > 0.0f ? profile.comfortVignetteLevel : -1.0f;

    // Comes after the vignette values were copied above, so ResetDefaultControls has to apply its
    // own values again.
    if (Button(resetDefaults, true)) {
        ResetDefaultControls();
        pressed = true;
    }
    // The tooltip follows the glow's active flag, read after the Button call that was given that
    // glow.
    SetActive(resetDefaults.tooltip, resetDefaults.glow && resetDefaults.glow->IsActiveSelf());
    return pressed;
}

// Returns true only for the subtitles button. Slider movement is reported through moved instead,
// so it does not trip the one-press rule in OnFrame.
bool UISettingsMenu::ProcessVolume(PlayerProfile& profile, bool& moved) {
    const std::pair<SoundLevel, const Slide*> sliders[] = {
        {SoundLevel::Sounds, &sounds}, {SoundLevel::Music, &music}, {SoundLevel::Voip, &voice}};
    for (const auto& [setting, slide] : sliders) {
        const auto f = Slider(*slide);
        if (!f) continue;
        lastActiveSlider = slide->collider;
        moved = true;
        SetVolume(setting, *slide, *f);
        if (setting == SoundLevel::Voip) SetActive(voiceDisabledText, *f == 0.0f);
    }
    if (!Button(subtitles)) return false;
    profile.enableSubtitles = !profile.enableSubtitles;
    return true;
}

// Returns whether a setting or action button fired, which makes OnFrame apply the profile at once.
// The language buttons change the profile but are not counted in that result.
bool UISettingsMenu::ProcessOptions(PlayerProfile& profile) {
    bool pressed = false;
    for (const auto& [press, field] :
         {std::pair{&partyVoip, &profile.enablePartyVOIP}, std::pair{&laserSights, &profile.enableLaserSights},
          std::pair{&pushToTalk, &profile.enablePushToTalk}}) {
        if (!Button(*press)) continue;
        *field = !*field;
        pressed = true;
    }
    // Refreshed on every pass because the locomotion hand can change on the controls page. The
    // hint is for the opposite hand: locomotion on the left picks the right-hand text.
    if (pushToTalk.tooltip && VoipManager::Instance()) {
        const Ref<VoipManager> voip = VoipManager::Instance();
        SetText(pushToTalk.tooltip->GetComponent<TextMesh>(),
                GameManager::IsLocomotionOnLeftHand() ? voip->pushToTalkTooltipRight() : voip->pushToTalkTooltipLeft());
    }
    // The button only starts the flow. The checkmark comes from the profile's enableCasualMode, so
    // it changes when that field does.
    if (Button(casualMode)) {
        if (casualModeActions) casualModeActions->RestartActions();
        pressed = true;
    }
    if (Button(replayTutorial, true)) {
        if (replayTutorialActions) replayTutorialActions->RestartActions();
        pressed = true;
    }
    SetActive(replayTutorial.tooltip, replayTutorial.glow && replayTutorial.glow->IsActiveSelf());
    if (Button(languageLeft)) {
        profile.SetPrevLanguage();
    } else if (Button(languageRight)) {
        profile.SetNextLanguage();
    }
    return pressed;
}

// Redraws from the profile alone, so the panel cannot drift from the stored settings. Volume
// handles and numbers are not touched here; GetVolume and the drag itself set those.
void UISettingsMenu::UpdateInfo() {
    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    if (!profile) return;
    const PlayerProfile& p = *profile;
    SetActive(partyVoip.check, p.enablePartyVOIP);
    SetActive(laserSights.check, p.enableLaserSights);
    SetActive(casualMode.check, p.enableCasualMode);
    SetActive(pushToTalk.check, p.enablePushToTalk);
    SetActive(subtitles.check, p.enableSubtitles);
    SetActive(immersive.glow, !p.enableTeleport);
    SetActive(comfort.glow, p.enableTeleport);
    SetText(controlsTooltip, Localization::GetLocalizedText(p.enableTeleport ? controlOptions.teleportMovementTooltip
                                                                             : controlOptions.virtualMovementTooltip));
    SetActive(leftHand.glow, !p.rightHandDominant);
    SetActive(rightHand.glow, p.rightHandDominant);
    SetActive(swapControllers.check, p.swapMovementControllers);
    SetActive(head.glow, p.headSteering);
    SetActive(hand.glow, !p.headSteering);
    SetActive(smoothTurning.check, p.enableSmoothTurning);
    // Exactly one of the two turning sliders is active, depending on the smooth turning switch.
    SetActive(turningOptions.turnRateParent, p.enableSmoothTurning);
    SetActive(turningOptions.snapTurnParent, !p.enableSmoothTurning);
    // Replaces the position Slider just set with that of the stored rate. A drag that ends on 120
    // puts the handle at 110 / 350, about 0.31.
    InitSlider(turnRate, InverseLerp(kMinTurnRate, kMaxTurnRate, p.smoothTurnRate));
    SetText(turnRate.text, fmt::format("{:.0f}", p.smoothTurnRate));
    InitSlider(snapTurn, p.snapTurnIncrement / kMaxSnapTurn);
    SetText(snapTurn.text, fmt::format("{:.0f}", p.snapTurnIncrement));
    // Exactly 1.0 shows the localized default text instead of 100%. The slider reaches that value
    // at its right end.
    SetText(speed.text, p.moveSpeedScalar != 1.0f ? Percent(p.moveSpeedScalar)
                                                  : Localization::GetLocalizedText(speedOptions.defaultSpeedText));
    InitSlider(speed, p.moveSpeedScalar);
    SetText(vignette.text, p.comfortVignetteLevel != 0.0f
                               ? Percent(p.comfortVignetteLevel)
                               : Localization::GetLocalizedText(comfortOptions.disabledText));
    InitSlider(vignette, p.comfortVignetteLevel);
    // Steering direction, speed and vignette are offered only for thumbstick movement, so these
    // groups disappear while teleport is on.
    for (const Ref<Object>& group :
         {controlOptions.directionalParent, controlOptions.speedParent, controlOptions.comfortParent}) {
        SetActive(group, !p.enableTeleport);
    }
}

// Pushes profile values into the static settings that the vignette and voice chat read. Pass true
// to write the game state as well; frequent callers pass false to avoid a save on each press.
void UISettingsMenu::ApplySettings(bool saveChanges) {
    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    if (!profile) return;
    ScreenFlash::vignetteEnabled = profile->enableComfortMode;
    ScreenFlash::vignetteStrengthScale = profile->comfortVignetteLevel;
    VoipManager::PushToTalkEnabled = profile->enablePushToTalk;
    // Inverted: allowing party voice means not suppressing the system's own voice chat.
    VoipManager::SetSuppressActiveSystemVoip(!profile->enablePartyVOIP);
    if (const Ref<GameManager> manager = GameManager::Instance(); saveChanges && manager) manager->SaveGameState();
}

// Resets movement, hand, turning and vignette choices, and casual mode too, although its button is
// on the options page. Volume, voice, laser sight, subtitle and language settings stay as they
// are.
void UISettingsMenu::ResetDefaultControls() {
    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    if (!profile) return;
    PlayerProfile& p = *profile;
    p.enableTeleport = p.enableCasualMode = p.enableComfortMode = false;
    p.rightHandDominant = true;
    p.swapMovementControllers = false;
    p.headSteering = true;
    p.enableSmoothTurning = false;
    p.smoothTurnRate = 90.0f;
    p.snapTurnIncrement = 30.0f;
    p.moveSpeedScalar = 1.0f;
    p.comfortVignetteLevel = 0.0f;
    // Applied first and then redrawn; nothing is saved until the panel hides.
    ApplySettings(false);
    UpdateInfo();
}

// Turns on one page with its tab glow and turns off the other two.
void UISettingsMenu::ShowPage(Pages page) {
    SetActive(optionsParent, page == Pages::Options);
    SetActive(optionsButton.glow, page == Pages::Options);
    SetActive(volumeParent, page == Pages::Volume);
    SetActive(volumeButton.glow, page == Pages::Volume);
    SetActive(controlOptions.controlsParent, page == Pages::Controls);
    SetActive(controlsButton.glow, page == Pages::Controls);
    // Levels may have changed while another page was showing, and UpdateInfo does not refresh the
    // volume sliders.
    if (page == Pages::Volume) LoadSettings();
    currentPage = page;
}

// Does nothing without a profile, so the widgets keep what they last showed.
void UISettingsMenu::LoadSettings() {
    if (!GameManager::UserProfile()) return;
    GetVolume(SoundLevel::Sounds, sounds);
    GetVolume(SoundLevel::Music, music);
    GetVolume(SoundLevel::Voip, voice);
    UpdateInfo();
    SetText(buildInfo, GameVersions::GetVersion());
}

void UISelectLocomotion::Describe(Type<UISelectLocomotion>& type) {
    QH_FIELDS(type, thumbstickParent, teleportParent, buttonClick);
}

void UISelectLocomotion::OnCreate() {
    // Both choices are needed; with one missing the panel switches itself off and looks nothing
    // up.
    if (!thumbstickParent || !teleportParent) return GetObject().SetActive(false);
    thumbstickGlow = GameUtils::FindChild(thumbstickParent, "header_bg_glow");
    thumbstickTooltip = GameUtils::FindChild(thumbstickParent, "tooltip_text");
    thumbstickCollider = thumbstickParent->GetComponentInChildren<Collider>(Inactive::Include);
    teleportGlow = GameUtils::FindChild(teleportParent, "header_bg_glow");
    teleportTooltip = GameUtils::FindChild(teleportParent, "tooltip_text");
    teleportCollider = teleportParent->GetComponentInChildren<Collider>(Inactive::Include);
    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    // Brings the glows and tooltips in line with the stored choice. Without a profile, thumbstick
    // movement is shown.
    EnableTeleport(profile && profile->enableTeleport);
}

void UISelectLocomotion::OnEnable() {
    GameManager::InhibitPausing = true;
}

// EnableTeleport changes only the profile in memory, so the choice is saved here when the panel
// goes away.
void UISelectLocomotion::OnDisable() {
    GameManager::InhibitPausing = false;
    if (const Ref<GameManager> manager = GameManager::Instance()) manager->SaveGameState();
}

void UISelectLocomotion::OnFrame() {
    if (HandController::ActiveLaserPointer() == HandID::Undefined) return;
    // Waits for the trigger to be released after a choice, so one pull cannot select twice.
    if (lastPressed && OnButton::IsPressed(ActionButton::AnyTrigger)) return;
    const HandSelect pointer = WalkUpPanel::PointerHand();
    if (WalkUpPanel::Button(pointer, thumbstickCollider, nullptr, buttonClick)) {
        EnableTeleport(false);
        lastPressed = true;
    } else if (WalkUpPanel::Button(pointer, teleportCollider, nullptr, buttonClick)) {
        EnableTeleport(true);
        lastPressed = true;
    } else {
        lastPressed = false;
    }
}

// Keeps the two choices exclusive: one side's glow and tooltip are on exactly when the other's are
// off. The visuals change even if there is no profile to store the choice.
void UISelectLocomotion::EnableTeleport(bool enable) {
    GameUtils::SetActiveSelf(thumbstickGlow, !enable);
    GameUtils::SetActiveSelf(thumbstickTooltip, !enable);
    GameUtils::SetActiveSelf(teleportGlow, enable);
    GameUtils::SetActiveSelf(teleportTooltip, enable);
    if (const Ref<PlayerProfile> profile = GameManager::UserProfile()) profile->enableTeleport = enable;
}

}  // namespace qh
