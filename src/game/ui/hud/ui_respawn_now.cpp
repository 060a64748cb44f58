/*
 * Runs the respawn panel from two events: the game manager's respawn news, and the local player's
 * death, which fills in the killer and opens the panel itself only in Horde. `Open` sets the
 * closing time, and `OnFrame` then counts down to it, watches for the hand action and closes the
 * panel. `OnLateFrame` keeps the panel before the eyes and scales its "parent" child. Opening and
 * closing also set and clear the global `InhibitPausing`.
 */
#include "game/ui/hud/ui_respawn_now.h"

#include "engine/base/text/format.h"
#include "engine/net/network.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/app/localization.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/hands/hand_controller.h"
#include "game/match/game_mode.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/presentation/camera/camera_tracker.h"

namespace qh {
namespace {

// With no manager the delay is zero, so the hand action counts as soon as the clock moves on.
float RespawnDelay() {
    const Ref<GameManager> manager = GameManager::Instance();
    return manager ? manager->delayBeforeRespawnAllowedSecs : 0.0f;
}

/// Into `text`, whose storage is kept between uses.
const std::string& Formatted(std::string& text, std::string_view format, bool localize, const Value& argument) {
    // If formatting fails, the bare pattern is shown. The result refers to `text`, so the next use
    // of the same buffer overwrites it.
    const std::string_view pattern = localize ? Localization::LocalizedView(format) : format;
    if (!FormatValuesInto(text, pattern, std::span(&argument, 1))) text.assign(pattern);
    return text;
}

}  // namespace

void UIRespawnNow::Describe(Type<UIRespawnNow>& type) {
    QH_FIELDS(type, respawnTrigger, offsetFromCamera, hideVelocity, countDownText, countDownFormat, locCountDown,
              killedByText, killedByTextFormat, locKilledBy, respawnCountVisuals, showActions, hideActions,
              showDelayedRespawnActions);
    QH_METHODS(type, AutoHide);
}

void UIRespawnNow::OnCreate() {
    shownText.reserve(128);  // the count down changes every second while a player waits in a match
    for (Object& child : GetObject().Children()) {
        if (child.Name() == "parent") parent = &child;
    }
    if (killedByText) killedByText->richText = false;  // it holds a player's name
    GameManager::OnRespawnNow.Subscribe(this, &UIRespawnNow::OnRespawnNow);
    AvatarBase::OnLocalPlayerDied.Subscribe(this, &UIRespawnNow::OnLocalPlayerDied);
}

void UIRespawnNow::OnDestroy() {
    GameManager::OnRespawnNow.Unsubscribe(this);
    AvatarBase::OnLocalPlayerDied.Unsubscribe(this);
}

// The delayed variant needs both its own flow and `delayedRespawning`, and is considered only when
// `showActions` is set.
void UIRespawnNow::Show_RespawnUI(bool show, bool immediate) {
    isVisible = show;
    if (show) {
        FollowEyes(immediate);
        if (hideActions) hideActions->StopActions();
        if (showActions) {
            const bool delayed = showDelayedRespawnActions && delayedRespawning;
            (delayed ? showDelayedRespawnActions : showActions)->RestartActions();
        }
        return;
    }
    // Either show flow may have been started, so both are stopped before the hide flow runs.
    if (showActions) showActions->StopActions();
    if (showDelayedRespawnActions) showDelayedRespawnActions->StopActions();
    if (hideActions) hideActions->RestartActions();
    // Zero stands for "no earlier position", so the jump to the next opening place isn't taken for
    // movement.
    lastPosition = Vec3{};
}

void UIRespawnNow::Open(float closeTime) {
    Show_RespawnUI(true);
    autoRespawnTime = closeTime;
    // The seconds shown are clamped to zero or more, so -1 matches none of them and forces the
    // first text to be written.
    lastSeconds = -1;
    GameManager::InhibitPausing = true;
}

// Pausing is allowed again even when the panel was already hidden.
void UIRespawnNow::Close() {
    if (isVisible) Show_RespawnUI(false);
    GameManager::InhibitPausing = false;
}

void UIRespawnNow::AutoHide() {
    Close();
}

// `respawnTime` is a moment on the game clock, not a duration: `OnFrame` compares it with
// `Time::Now()`.
void UIRespawnNow::OnRespawnNow(bool respawning, float respawnTime) {
    if (!respawning) return Close();
    respawnAllowedTime = Time::Now() + RespawnDelay();
    Open(respawnTime);
}

void UIRespawnNow::OnLocalPlayerDied(Ref<AvatarBase> avatar, Vec3 /*hitVector*/) {
    if (killedByText && avatar)
        killedByText->SetText(Formatted(shownText, killedByTextFormat, locKilledBy, avatar->LastKilledBy()));
    // Has to be set before `Open`, which picks the show flow by it.
    delayedRespawning = AvatarBase::IsDelayedRespawning();
    if (!GameMode::IsType(GameModeType::Horde)) return;
    respawnAllowedTime = Time::Now() + RespawnDelay();
    // Both limits are the same moment here, so the window for the hand action is empty and the
    // panel just counts down the delay.
    Open(respawnAllowedTime);
}

bool UIRespawnNow::TriggerFired() const {
    switch (respawnTrigger) {
        case RespawnTrigger::BothTriggersPressed: return HandController::BothTriggersPressed();
        case RespawnTrigger::BothGrabButtonsPressed: return HandController::BothGrabTriggersPressed();
        case RespawnTrigger::OneGrabButtonPressed: return HandController::OneGrabTriggerPressed();
        case RespawnTrigger::BothWeaponsGrabbed: return HandController::HoldingBothWeapons();
        default: return false;
    }
}

void UIRespawnNow::OnFrame() {
    if (!isVisible) return;
    const Ref<GameManager> manager = GameManager::Instance();
    if (manager && manager->IsMenuVisible() && !manager->IsMenuActionRunning()) manager->HidePauseMenu();
    const float now = Time::Now();
    // Both ends are exclusive: with the action allowed from second 12 and the automatic end at 15,
    // it counts only between them. The panel closes even if there is no room or avatar to respawn.
    if (now > respawnAllowedTime && now < autoRespawnTime && TriggerFired()) {
        const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
        if (Network::InRoom() && local) local->RespawnNow();
        Close();
    } else if (now >= autoRespawnTime) {
        Close();
    }
    if (countDownText) {
        // Rounded up, so 3.2 seconds left reads 4 and zero appears only when the time is up. The
        // label is rewritten only when the whole number changes.
        const int seconds = int(std::ceil(std::max(0.0f, autoRespawnTime - now)));
        if (seconds != lastSeconds) {
            countDownText->SetText(Formatted(shownText, countDownFormat, locCountDown, seconds));
            lastSeconds = seconds;
        }
    }
    if (!respawnCountVisuals.empty() &&
        (GameMode::IsType(GameModeType::Survival) || GameMode::IsType(GameModeType::Horde))) {
        // A single visual is lit, the one at index `lives - 1`: of three visuals, two lives light
        // the second, while zero or four lives light none.
        const int lives = std::max(0, HordeSurvivalBase::SharedLives());
        for (const Ref<Object>& visual : respawnCountVisuals) {
            if (visual) visual->SetActive(false);
        }
        if (lives > 0 && lives <= int(respawnCountVisuals.size()) && respawnCountVisuals[size_t(lives - 1)]) {
            respawnCountVisuals[size_t(lives - 1)]->SetActive(true);
        }
    }
}

void UIRespawnNow::OnLateFrame() {
    if (isVisible) FollowEyes(false);
}

void UIRespawnNow::FollowEyes(bool immediate) {
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    if (!local) return;
    Object& panel = GetObject();
    if (const Ref<Object> eye = CameraTracker::centerEyeAnchor()) {
        // Built from the eye's forward and world up, so the panel doesn't roll when the head
        // tilts.
        const Quat rotation = LookRotation(eye->Forward(), kUp);
        const Vec3 position = eye->TransformPoint(offsetFromCamera);
        if (immediate) {
            panel.SetPose(position, rotation);
        } else {
            const float step = 5.0f * Time::Delta();
            panel.SetPose(Lerp(panel.Position(), position, step), Slerp(panel.Rotation(), rotation, step));
        }
    }
    // Snapping into place isn't movement, so it is neither measured nor recorded.
    if (immediate) return;
    const float delta = Time::Delta();
    if (lastPosition != Vec3{} && delta > 0.0f && parent) {
        const Vec3 velocity = (panel.Position() - lastPosition) / delta;
        // Compared as squares: the default 0.5 is passed at about 0.71 metres a second. The speed
        // is the panel's own, so a quick turn of the head, which drags the panel along, hides it
        // too.
        const bool moving = local->MoveVelocitySquared() > 0.1f || SqrLength(velocity) > hideVelocity;
        const Vec3 scale = parent->LocalScale();
        if (moving) {
            const Vec3 smaller = MoveTowards(scale, kZero, 4.0f * delta);
            parent->SetLocalScale(smaller);
            // Renewed on each moving frame while fully shrunk, so the panel starts to grow only
            // after a quarter second of stillness.
            if (smaller == kZero) lastScaledTime = Time::Now();
        } else if (Time::Now() > lastScaledTime + 0.25f) {
            parent->SetLocalScale(MoveTowards(scale, kOne, 4.0f * delta));
        }
    }
    lastPosition = panel.Position();
}

}  // namespace qh
