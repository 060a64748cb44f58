/*
 * Runs a menu worn on the dominant hand and worked with that controller's stick. OnFrame opens the
 * main menu on a click, or hands the open one to ProcessMenu, which turns the stick's angle into a
 * segment, colours it, shows its tooltip and runs its action on a click. Showing and hiding both
 * go through BuildAfter, a routine that waits out the transition and then calls BuildMenu; a new
 * request stops the one before. OnLateFrame places the menu, tooltip and indicator. The static
 * calls reach the current instance through menuManager and do nothing without one.
 */
#include "game/ui/menus/ui_radial_menu_manager.h"

#include <cmath>

#include "engine/render/assets/material.h"
#include "engine/render/assets/texture.h"
#include "engine/render/components/camera.h"
#include "engine/render/components/renderer.h"
#include "engine/render/effects/ribbon_renderer.h"
#include "engine/render/text/text_mesh.h"
#include "engine/xr/controllers.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_base.h"
#include "game/avatar/avatar_player.h"
#include "game/core/game_utils.h"
#include "game/core/orientation.h"
#include "game/flow/action_flow.h"
#include "game/hands/hand_controller.h"
#include "game/match/modes/quick_draw.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/ui/menus/ui_radial_gauge.h"

namespace qh {
namespace {

// Compared with x squared plus y squared, so the stick must leave a circle with a radius of about
// 0.087.
constexpr float kDeadZone = 0.0075f;  ///< squared pad reading
// Start angles in degrees, measured from the stick's y axis towards its x axis. The position in a
// table is the segment index, which also picks the menu item and the pad child of that number.
constexpr std::array<float, 2> layout_2SegmentAngles{225, 0};
constexpr std::array<float, 4> layout_4SegmentAngles{270, 0, 90, 180};
constexpr std::array<float, 6> layout_6SegmentAngles{300, 0, 60, 120, 180, 240};
constexpr std::array<float, 8> layout_8SegmentAngles{315, 0, 45, 90, 135, 180, 225, 270};
constexpr size_t kTooltipCharacters = 30;
// Must stay in the order of the Layout values, because BuildMenu uses the value as an index into
// the objects found by these names.
constexpr const char* kLayoutNames[] = {"Layout_2Segments", "Layout_4Segments", "Layout_6Segments", "Layout_8Segments"};

Controller DominantController() {
    return GameManager::DominantHand() == HandID::Left ? Controller::Left : Controller::Right;
}

/// The start angles of a layout's segments, and the width of each, in degrees.
std::pair<std::span<const float>, float> Geometry(UIRadialMenuManager::Layout layout) {
    using enum UIRadialMenuManager::Layout;
    switch (layout) {
        case Layout_2Segments: return {layout_2SegmentAngles, 135.0f};
        case Layout_4Segments: return {layout_4SegmentAngles, 90.0f};
        case Layout_6Segments: return {layout_6SegmentAngles, 60.0f};
        case Layout_8Segments: return {layout_8SegmentAngles, 45.0f};
    }
    // A value outside the enum gets no segments, so SegmentAt finds nothing for it.
    return {{}, 0.0f};
}

/// The first character of the first `count`, counting characters rather than bytes.
std::string_view FirstCharacters(std::string_view text, size_t count) {
    size_t end = 0;
    for (size_t seen = 0; end < text.size() && seen < count; ++seen) {
        // Takes the lead byte, then the UTF-8 continuation bytes (10xxxxxx) that belong to it, so
        // a cut never splits a character. A two-byte letter counts once, and a text shorter than
        // the limit comes back whole.
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    return text.substr(0, end);
}

}  // namespace

void UIRadialMenuManager::MenuItem::Describe(Type<MenuItem>& type) {
    QH_FIELDS(type, icon, tooltip, action);
}

void UIRadialMenuManager::MenuDef::Describe(Type<MenuDef>& type) {
    QH_FIELDS(type, name, isMainMenu, layout, defaultColor, highlightColor, menuItems);
}

void UIRadialMenuManager::Describe(Type<UIRadialMenuManager>& type) {
    QH_FIELDS(type, enableMenus, trackingOffset, showActions, hideActions, autoHideSecs, hideTransitionSecs,
              highlightSound, selectionSound, menuDefinitions);
}

void UIRadialMenuManager::HideMenus() {
    if (menuManager) menuManager->HideCurrentMenu();
}

void UIRadialMenuManager::EnableMenus(bool enable) {
    if (!menuManager) return;
    menuManager->enableMenus = enable;
    // The hide still completes with enableMenus off, because it runs in a routine and not in
    // OnFrame.
    if (!enable) menuManager->HideCurrentMenu();
}

void UIRadialMenuManager::ShowIndicator(const std::string& text) {
    if (!menuManager) return;
    if (menuManager->indicatorTextMesh) menuManager->indicatorTextMesh->SetText(text);
    // UpdateIndicator moves the indicator only while this holds a value; an empty string still
    // counts as one.
    menuManager->indicatorText = text;
    GameUtils::SetActiveSelf(menuManager->indicatorParent, true);
}

void UIRadialMenuManager::HideIndicator() {
    if (!menuManager) return;
    menuManager->indicatorText.reset();
    GameUtils::SetActiveSelf(menuManager->indicatorParent, false);
}

void UIRadialMenuManager::ShowMenu(const std::string& name) {
    if (menuManager) menuManager->ShowMenuByName(name);
}

// Returns the index of the segment the stick points at, or -1 inside the dead zone or between
// segments. In the four-segment layout a stick at (1, 0) gives 90 degrees, which lies in both 0 to
// 90 and 90 to 180; the earlier entry wins, so the result is 1. The two-segment layout leaves 135
// to 225 degrees open, so a stick pulled straight down selects nothing.
int UIRadialMenuManager::SegmentAt(Layout layout, Vec2 pad) {
    if (pad.x * pad.x + pad.y * pad.y <= kDeadZone) return -1;
    // The arguments are x then y, not the usual y then x, which puts zero at stick up. The result
    // runs from -180 to 180 and is shifted to 0 to 360 to match the tables.
    float angle = std::atan2(pad.x, pad.y) * (180.0f / std::numbers::pi_v<float>);
    if (angle < 0.0f) angle += 360.0f;
    const auto [starts, width] = Geometry(layout);
    for (size_t k = 0; k < starts.size(); ++k) {
        if (starts[k] <= angle && angle <= starts[k] + width) return int(k);
    }
    return -1;
}

void UIRadialMenuManager::OnCreate() {
    // The instance created last answers the static calls.
    menuManager = this;
    for (Object& child : GetObject().Children()) {
        if (child.Name() == "Parent") trackingParent = &child;
        if (child.Name() == "IndicatorParent") indicatorParent = &child;
    }
    for (size_t i = 0; i < layouts.size(); ++i) layouts[i] = GameUtils::FindChild(trackingParent, kLayoutNames[i]);
    tooltipParent = GameUtils::FindChild(trackingParent, "TooltipParent");
    if (tooltipParent) {
        tooltipTextMesh = tooltipParent->GetComponentInChildren<TextMesh>(Inactive::Include);
        tooltipLineRenderer = tooltipParent->GetComponent<LineRenderer>();
        tooltipBottom = GameUtils::FindChild(tooltipParent, "Bottom");
        tooltipPosition = tooltipParent->Position();
    }
    // Tooltips are shown literally, so markup in an item's text is not interpreted.
    if (tooltipTextMesh) tooltipTextMesh->richText = false;
    tooltipLineRendererPositions.assign(TOOLTIP_LINE_SEGMENTS, Vec3{});
    if (indicatorParent) indicatorTextMesh = indicatorParent->GetComponentInChildren<TextMesh>(Inactive::Include);
    GameUtils::SetActiveSelf(indicatorParent, false);
}

void UIRadialMenuManager::OnStart() {
    // mainMenu and currentMenu point into menuDefinitions, so the list must not be resized or
    // reordered from here on.
    const auto main = std::ranges::find_if(menuDefinitions, [](const MenuDef& menu) { return menu.isMainMenu; });
    mainMenu = main == menuDefinitions.end() ? nullptr : &*main;
    if (!mainMenu) {
        Log::Error("[UIRadialMenuManager] main menu not defined!");
        enableMenus = false;
    }
    // Read again after each scene load, since the menu follows these objects in OnLateFrame.
    ReadHandTransforms();
    Scenes::OnLoaded.Subscribe(this, &UIRadialMenuManager::OnSceneLoaded);
    AvatarBase::OnLocalPlayerRespawned.Subscribe(this, &UIRadialMenuManager::OnLocalPlayerRespawned);
    HandController::OnHandConfigurationChanged.Subscribe(this, &UIRadialMenuManager::HideTooltip);
}

void UIRadialMenuManager::OnDestroy() {
    Scenes::OnLoaded.Unsubscribe(this);
    AvatarBase::OnLocalPlayerRespawned.Unsubscribe(this);
    HandController::OnHandConfigurationChanged.Unsubscribe(this);
    // A newer instance may already have taken over, and must not be cleared by an older one going
    // away.
    if (menuManager == this) menuManager = nullptr;
}

void UIRadialMenuManager::ReadHandTransforms() {
    const auto hands = HandController::GetHandTransforms();
    leftHandTransform = hands.left;
    rightHandTransform = hands.right;
}

void UIRadialMenuManager::OnSceneLoaded(const std::string& /*scene*/, LoadMode /*mode*/) {
    ReadHandTransforms();
}

void UIRadialMenuManager::OnLocalPlayerRespawned(Ref<AvatarBase> avatar, Vec3 /*position*/, Vec3 /*forward*/) {
    // The respawn of another player's avatar must not clear this player's hints.
    if (!avatar || !avatar->IsLocalPlayer()) return;
    HideIndicator();
    HideTooltip();
}

// True once per press. The latch stays set while WentDown holds, so a second call in the same
// frame returns false; the click that opens a menu is then not also taken by ProcessMenu as a
// choice in it. Each call that returns true uses up the press.
bool UIRadialMenuManager::PrimaryClicked() {
    if (!Controllers::WentDown(DominantController(), Button::Stick)) {
        primaryButtonStillDown = false;
        return false;
    }
    if (primaryButtonStillDown) return false;
    primaryButtonStillDown = true;
    return true;
}

bool UIRadialMenuManager::ThumbTouching() const {
    return Controllers::IsTouched(DominantController(), Touch::Stick);
}

void UIRadialMenuManager::OnFrame() {
    if (!enableMenus) return;
    AttemptShowIdleTooltips();
    if (currentMenu) {
        // A menu on its way out keeps currentMenu until the routine ends, but no longer reacts to
        // the stick.
        if (!isHiding) ProcessMenu();
    } else if (mainMenu && PrimaryClicked() && HandController::ControllersVisible()) {
        ShowMenuInternal(mainMenu);
    }
}

void UIRadialMenuManager::ProcessMenu() {
    // The menu hides once the thumb has been off the stick for autoHideSecs; the clock is
    // Time::Real, as the hide transition also waits in real seconds.
    if (ThumbTouching()) lastTouchTime = Time::Real();
    const int previous = selectedSegment;
    if (Time::Real() - lastTouchTime > autoHideSecs) {
        HideCurrentMenu();
        selectedSegment = -1;
        return;
    }
    const MenuDef& menu = *currentMenu;
    selectedSegment = SegmentAt(menu.layout, Controllers::Stick(DominantController()));
    // A layout can have more segments than the menu has items. Such a segment counts as selected
    // but has no tooltip or action.
    const bool hasItem = selectedSegment >= 0 && selectedSegment < int(menu.menuItems.size());
    if (hasItem) {
        const Ref<UIRadialGauge> gauge = selectedSegment < segments.Count() ? segments[selectedSegment] : nullptr;
        const Ref<Object> icon = gauge ? GameUtils::FindChild(&gauge->GetObject(), "icon") : nullptr;
        ShowTooltip(menu.menuItems[size_t(selectedSegment)].tooltip, icon ? icon->Position() : Vec3{}, selectedSegment,
                    menu.name);
    } else {
        HideTooltip();
    }
    for (int i = 0; i < segments.Count(); ++i) {
        if (!segments[i]) continue;
        segments[i]->SetCurrentColor(i == selectedSegment ? menu.highlightColor : menu.defaultColor);
        segments[i]->UpdateColor();
    }
    if (PrimaryClicked()) {
        // A click with the stick centred closes the menu, and one on a segment without an item
        // does nothing. Running an item's action does not close the menu here; that is left to the
        // action.
        if (selectedSegment < 0) {
            HideCurrentMenu();
        } else if (hasItem) {
            const Ref<ActionFlow>& action = menu.menuItems[size_t(selectedSegment)].action;
            if (action) action->RestartActions();
            if (trackingParent) selectionSound.PlayAt(trackingParent->Position());
        }
    }
    // The click above may have closed the menu, so currentMenu is tested again. The sound also
    // plays when the stick returns to the centre, since that changes the selection too.
    if (currentMenu && selectedSegment != previous && trackingParent) highlightSound.PlayAt(trackingParent->Position());
}

void UIRadialMenuManager::ShowMenuByName(const std::string& name) {
    const auto found =
        std::ranges::find_if(menuDefinitions, [&](const MenuDef& menu) { return EqualsIgnoreCase(menu.name, name); });
    if (found == menuDefinitions.end()) {
        Log::Error("[UIRadialMenuManager] menu '{}' not found! ({})", name, GetObject().Path());
        return;
    }
    ShowMenuInternal(&*found);
}

void UIRadialMenuManager::ShowMenuInternal(const MenuDef* menu) {
    // With no menu open there is nothing to move away, so the new one is built without a wait.
    float delay = 0.0f;
    if (currentMenu) {
        if (hideActions) hideActions->RestartActions();
        delay = hideTransitionSecs;
    }
    // Stops a pending build first; a leftover hide would otherwise clear the new menu when its
    // wait ended.
    StopRoutines();
    // A show that replaces a hide under way must not leave the menu marked as hiding.
    isHiding = false;
    StartRoutine(BuildAfter(delay, menu, true));
}

void UIRadialMenuManager::HideCurrentMenu() {
    if (currentMenu) {
        // Only marks the menu as leaving. currentMenu and the layout objects are cleared by
        // BuildMenu after hideTransitionSecs, which gives hideActions time to play.
        isHiding = true;
        if (hideActions) hideActions->RestartActions();
        StopRoutines();
        StartRoutine(BuildAfter(hideTransitionSecs, nullptr, false));
    }
    HideTooltip();
}

Routine UIRadialMenuManager::BuildAfter(float secs, const MenuDef* menu, bool thenShow) {
    // A null menu means hide. A menu passed here is used after the wait, so it must still be in
    // menuDefinitions by then.
    if (secs > 0.0f) co_await RealSeconds(secs);
    BuildMenu(menu);
    if (thenShow && showActions) showActions->RestartActions();
}

void UIRadialMenuManager::BuildMenu(const MenuDef* def) {
    // The end of a hide: dropping currentMenu lets OnFrame open the main menu again.
    if (!def) {
        currentMenu = nullptr;
        selectedSegment = -1;
        for (const Ref<Object>& layout : layouts) GameUtils::SetActiveSelf(layout, false);
        isHiding = false;
        return;
    }
    const size_t active = size_t(def->layout);
    for (size_t i = 0; i < layouts.size(); ++i) GameUtils::SetActiveSelf(layouts[i], i == active);
    // Rebuilt to hold one entry per menu item, so that an index means the same item, pad and stick
    // segment everywhere.
    segments.Clear();
    const Ref<Object> layout = active < layouts.size() ? layouts[active] : nullptr;
    for (size_t i = 0; i < def->menuItems.size(); ++i) {
        const Ref<Object> pad = GameUtils::FindChild(layout, "pad" + std::to_string(i));
        if (!pad) {
            // The item keeps its slot empty, so that those after it stay on their own segments.
            Log::Warning("[UIRadialMenuManager] menu '{}' has no pad{} for its item", def->name, i);
            segments.Add(nullptr);
            continue;
        }
        segments.Add(pad->GetComponent<UIRadialGauge>());
        const Ref<Renderer> icon = GameUtils::FindChild<Renderer>(pad, "icon");
        if (icon && icon->OwnMaterial()) icon->OwnMaterial()->SetTexture(def->menuItems[i].icon);
    }
    currentMenu = def;
    selectedSegment = -1;
    // The menu starts at zero scale, and BuildAfter restarts showActions straight after this
    // build.
    if (trackingParent) trackingParent->SetLocalScale(Vec3{});
    // Colours the segments for the present stick position now, so the menu does not keep the
    // colours of the one before until the next frame.
    ProcessMenu();
}

void UIRadialMenuManager::OnLateFrame() {
    if (trackingParent && leftHandTransform && rightHandTransform) {
        // Clearing the flag once both hands are back gives one warning for each loss instead of
        // one per frame.
        warnedMissingTransforms = false;
        const Ref<Object>& hand = GameManager::DominantHand() == HandID::Left ? leftHandTransform : rightHandTransform;
        // The offset is in the hand's own space, so the menu turns with the hand.
        trackingParent->SetPosition(hand->TransformPoint(trackingOffset));
        trackingParent->SetRotation(hand->Rotation());
    } else if (!warnedMissingTransforms) {
        Log::Warning("[MenuManager] LateUpdate lost its references to transforms");
        warnedMissingTransforms = true;
    }
    UpdateTooltip();
    UpdateIndicator();
}

// Has to be called on every frame the tooltip is wanted, because the calls themselves add up the
// delay. A new segment or menu restarts the delay and hides the tooltip; once
// TOOLTIP_TIME_UNTIL_SHOW has passed, the next call shows it.
void UIRadialMenuManager::ShowTooltip(std::string_view text, Vec3 segmentPosition, int segmentIndex,
                                      std::string_view menuName) {
    if (!tooltipParent || !tooltipTextMesh) return;
    tooltipAnchor = segmentPosition;
    bool waiting;
    if (segmentIndex != tooltipSegmentIndex || menuName != tooltipMenu) {
        tooltipSegmentIndex = segmentIndex;
        tooltipMenu = menuName;
        const Vec3 up = trackingParent ? trackingParent->Up() : kUp;
        // Starts at its resting place above the segment, so it does not swing over from the last
        // one.
        tooltipPosition = tooltipAnchor + up * TOOLTIP_VERTICAL_OFFSET;
        tooltipCooldown = 0.0f;
        waiting = true;
    } else {
        waiting = tooltipCooldown < TOOLTIP_TIME_UNTIL_SHOW;
    }
    if (waiting) {
        GameUtils::SetActiveSelf(tooltipParent, false);
        tooltipCooldown += Time::UnscaledDelta();
    } else if (!tooltipParent->IsActiveSelf()) {
        if (tooltipLineRenderer) tooltipLineRenderer->SetEnabled(true);
        GameUtils::SetActiveSelf(tooltipParent, true);
        tooltipTextMesh->SetText(FirstCharacters(text, kTooltipCharacters));
    }
}

void UIRadialMenuManager::HideTooltip() {
    tooltipVelocity = Vec3{};
    tooltipCooldown = 0.0f;
    // Matches no segment, so the next ShowTooltip starts a fresh delay even for the one just
    // hidden.
    tooltipSegmentIndex = -1;
    tooltipMenu = "none";
    GameUtils::SetActiveSelf(tooltipParent, false);
    if (tooltipLineRenderer) tooltipLineRenderer->SetEnabled(false);
}

void UIRadialMenuManager::UpdateTooltip() {
    if (!tooltipParent || !tooltipParent->IsActiveSelf()) return;
    if (!enableMenus || !HandController::ControllersVisible()) return HideTooltip();
    const Vec3 up = trackingParent ? trackingParent->Up() : kUp;
    const Vec3 target = tooltipAnchor + up * TOOLTIP_VERTICAL_OFFSET;
    const float distance = Distance(tooltipPosition, target);
    // A damped spring whose pull grows with the square of the distance and stops within 0.01. From
    // rest at a distance of 0.1 it adds 0.02 of speed, which the damping cuts to 0.019. The
    // damping applies once a frame and the step is fixed, so the motion follows the frame count.
    if (distance > 0.01f) tooltipVelocity += Normalized(target - tooltipPosition) * (2.0f * distance * distance);
    tooltipVelocity *= 0.95f;
    tooltipPosition += tooltipVelocity * Time::kPhysicsStep;
    // The line is a quadratic Bezier curve from the segment to the tooltip's lower end, bent
    // towards a point halfway up to the resting place. t is 0 at the first point and 1 at the
    // last; halfway along, the weights are a quarter, a half and a quarter.
    const Vec3 control = 0.5f * (target + tooltipAnchor);
    const Vec3 bottom = tooltipBottom ? tooltipBottom->Position() : tooltipPosition;
    for (int i = 0; i < TOOLTIP_LINE_SEGMENTS; ++i) {
        const float t = float(i) / float(TOOLTIP_LINE_SEGMENTS - 1);
        tooltipLineRendererPositions[size_t(i)] =
            (1 - t) * ((1 - t) * tooltipAnchor + t * control) + t * ((1 - t) * control + t * bottom);
    }
    if (tooltipLineRenderer) tooltipLineRenderer->points = tooltipLineRendererPositions;
    tooltipParent->SetPosition(tooltipPosition);
    if (CameraTracker::main()) {
        const Vec3 toCamera = CameraTracker::main()->Position() - tooltipPosition;
        // Faces away from the camera along its forward axis. A camera at the same spot gives no
        // direction, so the old rotation is kept.
        if (SqrLength(toCamera) > 1e-6f) tooltipParent->SetRotation(LookRotation(-toCamera, kUp));
    }
}

void UIRadialMenuManager::UpdateIndicator() {
    if (!indicatorText || !indicatorParent || !trackingParent || !CameraTracker::main()) return;
    indicatorParent->SetPosition(trackingParent->Position());
    const Vec3 toCamera = CameraTracker::main()->Position() - indicatorParent->Position();
    if (SqrLength(toCamera) > 1e-6f) {
        indicatorParent->SetRotation(CameraMathUtils::GetPlanarOrientation(LookRotation(-toCamera, kUp)));
    }
}

// Setting the display time to its full length retires the hint until ResetIdleTooltip. Before the
// hint has begun this does nothing, so an early touch only restarts the wait.
void UIRadialMenuManager::EndIdleTooltip() {
    if (!idleTooltipShown) return;
    idleTooltipDisplayTime = IDLE_TOOLTIP_DISPLAY_TIME;
    HideTooltip();
}

// Counts time without a thumb on the stick and, after IDLE_TOOLTIP_FIRE_DELAY, shows one hint for
// up to IDLE_TOOLTIP_DISPLAY_TIME. A touch ends it early. Players in a duel are passed over with
// their timers left as they are.
void UIRadialMenuManager::AttemptShowIdleTooltips() {
    const Ref<AvatarBase> local = AvatarPlayer::GetLocalAvatar();
    if (local && (local == QuickDraw::Duelist1() || local == QuickDraw::Duelist2())) return;
    if (idleTooltipShown && idleTooltipDisplayTime >= IDLE_TOOLTIP_DISPLAY_TIME) return;
    if (ThumbTouching()) {
        idleTooltipInactivityTime = 0.0f;
        return EndIdleTooltip();
    }
    idleTooltipInactivityTime += Time::Delta();
    if (idleTooltipInactivityTime < IDLE_TOOLTIP_FIRE_DELAY) return EndIdleTooltip();
    if (!idleTooltipShown) {
        idleTooltipShown = true;
        return;
    }
    idleTooltipDisplayTime += Time::Delta();
    // The display time also covers the delay ShowTooltip adds before the text appears, so the hint
    // is visible for less than the full span.
    if (idleTooltipDisplayTime >= IDLE_TOOLTIP_DISPLAY_TIME) return HideTooltip();
    // The menu name of its own keeps this apart from segment 0 of a real menu, so moving between
    // the two restarts the delay.
    ShowTooltip("Press for gestures!", trackingParent ? trackingParent->Position() : Vec3{}, 0, "idle_tooltip");
}

// Lets the hint come up once more, after another full wait.
void UIRadialMenuManager::ResetIdleTooltip() {
    idleTooltipDisplayTime = 0.0f;
    idleTooltipInactivityTime = 0.0f;
    idleTooltipShown = false;
}

}  // namespace qh
