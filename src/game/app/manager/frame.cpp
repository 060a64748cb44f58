/*
 * Does the game manager's work for each frame: quit requests, the recenter and pause buttons,
 * metrics, inactivity, pending travel and the speed of time. Button holds are measured in real
 * time, because a pause slows the game clock almost to a stop. The pause menu goes through
 * PauseGame, which sets only a target for the time scale; EaseTimeScale then moves the real scale
 * there over several frames. StopTime and ResetTimeScale set target and scale together, so they
 * act at once.
 */
#include "engine/scene/tween/tween.h"
#include "engine/window/keys.h"
#include "engine/xr/controllers.h"
#include "engine/xr/headset.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/optional_flow.h"
#include "game/hands/pointers/camera_recenter_node.h"
#include "game/match/game_mode.h"
#include "game/match/game_variables_manager.h"
#include "game/net/voice/ui_voice_chat_menu.h"
#include "game/presentation/camera/scene_camera.h"
#include "game/ui/menus/ui_radial_button.h"

namespace qh {
namespace {

constexpr float recenterDelaySecs = 1.0f;
constexpr float longPressDelay = 0.75f;  // a longer press of the pause button belongs to the system
// Not quite zero, so game time still creeps on during a pause: one game second takes 1000 real
// ones.
constexpr float kPausedTimeScale = 0.001f;

bool IsCompetitive(GameModeType type) {
    using enum GameModeType;
    return type == Shootout || type == Robbery || type == QuickDraw || type == Deathmatch;
}

}  // namespace

// EaseTimeScale comes last, so a pause or resume asked for by a button starts to change the time
// scale in the same frame.
void GameManager::OnSceneUpdate() {
    if (Headset::ShouldQuit() && !quitting) {
        Log::Error("[GameManager] Quit to home requested!");
        QuitGame();
    }
    if (Keys::WentDown(KeyCode::Space)) CallAfter(2.0f, &GameManager::RecenterCamera);
    gameMetrics.Update(Time::Delta());
    Profile->Update(Time::Delta(), !isTownLoaded);

    if (Headset::HasInputFocus()) {
        ReadRecenterButton();
        if (EnablePausing && !InhibitPausing && !InhibitLeaving) ReadPauseButton();
        vrFocusLostTime = 0.0f;
    } else {
        // Unscaled, so that the loss of focus is timed correctly even while the pause holds game
        // time back.
        vrFocusLostTime += Time::UnscaledDelta();
    }

    if (inactivitySeconds > 0.0f) WatchInactivity();
    ContinueTownReload();
    ContinueDestinationTravel();
    if (voiceChatMenu && voiceChatMenu->IsVisible() &&
        (OptionalFlow::IsRunning(hideMenuActions) || IsMenuActionRunning())) {
        voiceChatMenu->Hide();
    }
    EaseTimeScale();
}

// Holding the stick for a second recenters once: RecenterCamera clears the press time, and the
// hold then does nothing more until the stick is released and pressed again.
void GameManager::ReadRecenterButton() {
    if (Controllers::WentDown(Controller::Right, Button::Stick)) {
        recenterButtonDownTime = Time::Real();
    } else if (Controllers::IsHeld(Controller::Right, Button::Stick) && recenterButtonDownTime > 0.0f &&
               Time::Real() - recenterButtonDownTime >= recenterDelaySecs) {
        RecenterCamera();
    }
}

void GameManager::ReadPauseButton() {
    const bool isLong = Time::Real() - lastButtonDownTime >= longPressDelay;
    if (Controllers::WentDown(Controller::Left, Button::Start) || Keys::WentDown(KeyCode::Escape)) {
        lastButtonDownTime = Time::Real();
    } else if (Controllers::WentUp(Controller::Left, Button::Start) || Keys::WentUp(KeyCode::Escape)) {
        if (isLong) return;
        IsMenuVisible() ? HidePauseMenu() : ShowPauseMenu();
        lastButtonDownTime = 0.0f;
    } else if (Controllers::IsHeld(Controller::Left, Button::Start) || Keys::IsHeld(KeyCode::Escape)) {
        if (!isLong || lastButtonDownTime <= 0.0f) return;
        Keys::Reset();
        lastButtonDownTime = 0.0f;
    }
}

void GameManager::ShowPauseMenu() {
    if (Time::Now() == 0.0f || gamePaused || !EnablePausing) return;
    Log::Info("===== SHOW PAUSE MENU =====");
    if (!OptionalFlow::IsRunning(showMenuActions)) OptionalFlow::Restart(showMenuActions);
    if (voiceChatMenu) voiceChatMenu->Show();
    PauseGame(GameMode::ShouldPauseOnMenu());
}

// One routine at a time, so several hand changes close together restart the show flow once.
void GameManager::BringMenuToPlayer() {
    if (IsMenuVisible() && !bringingMenu.IsRunning()) bringingMenu = StartRoutine(BringMenuToPlayerAfterTheRig());
}

// The menu's own flows change the hands too: showing it takes the controllers out, and hiding it, once it no longer
// counts as shown, gives back what it kept.
void GameManager::OnHandsChanged() {
    if (!OptionalFlow::IsRunning(showMenuActions)) BringMenuToPlayer();
}

// The head's anchor reaches the new place with the next frame's devices.
Routine GameManager::BringMenuToPlayerAfterTheRig() {
    co_await NextFrame();
    // Asked again, since the menu may have closed during the frame that was waited for.
    if (IsMenuVisible()) OptionalFlow::Restart(showMenuActions);
}

void GameManager::HidePauseMenu() {
    if (hideMenuActions) {
        // Stopped first, so that the two flows do not work against each other on the same menu.
        OptionalFlow::Stop(showMenuActions);
        hideMenuActions->RestartActions();
    }
    if (voiceChatMenu) voiceChatMenu->Hide();
    PauseGame(false);
}

// gamePaused follows the request even in modes where the menu leaves time running, so there it
// means that the menu is open, and it keeps ShowPauseMenu from opening it twice. A resume sets the
// scale back to 1 in every mode.
void GameManager::PauseGame(bool pause, bool fireEvent) {
    gamePaused = pause;
    if (GameMode::ShouldPauseOnMenu()) {
        GameMode::SetTimerPaused(pause);
        ChangeTimeScale(pause ? kPausedTimeScale : 1.0f, false);
    } else if (!pause) {
        ChangeTimeScale(1.0f, false);
    }
    if (fireEvent) OnGamePaused.Raise(pause);
}

bool GameManager::IsMenuActionRunning() const {
    const auto flowOf = [](Ref<UIRadialButton> button) { return button ? button->activatedAction : nullptr; };
    const Ref<ActionFlow> flows[] = {
        flowOf(pauseMenuYesButton), flowOf(pauseMenuYesHomeButton), connectionTimeoutActions, connectionLostActions,
        playerDisconnectedActions,  inactivityDetectedActions,      autoRunActions,           RichPresenceActions};
    return std::ranges::any_of(flows, OptionalFlow::IsRunning);
}

// Without a game manager there is no camera to place, so only the headset is recentered.
void GameManager::RecenterPose() {
    if (gameManager) return gameManager->RecenterCamera();
    Headset::Recenter();
}

// With colocation on, the view stays where it is and only the press time is cleared.
void GameManager::RecenterCamera() {
    if (!EnableColocation) {
        if (IsLoadingCameraEnabled()) return;  // a button that is still held tries again
        Log::Info("[GameManager] Recentering view");
        if (const Ref<AvatarPlayer> avatar = AvatarPlayer::GetLocalAvatar()) {
            avatar->ResetCameraPosition();
        } else {
            RecenterCameraInMenu();
        }
    }
    recenterButtonDownTime = 0.0f;
}

// Puts the main camera at the marker's position, raised by the default player height. If the
// marker or the camera is missing, only the headset is recentered.
void GameManager::RecenterCameraInMenu() {
    const Ref<Object> location = CameraRecenterNode::IsValid() ? CameraRecenterNode::location() : nullptr;
    const Ref<SceneCamera> camera = SceneCamera::Find(CameraType::Main);
    if (location && camera) {
        camera->GetObject().SetPosition(location->Position() + kUp * GameVariablesManager::DefaultPlayerHeight());
        camera->GetObject().SetLocalRotation(kIdentity);
    }
    Headset::Recenter();
}

// Sets the scale as well as the target, so EaseTimeScale finds them equal and does not ease.
// Tweens switch to real time, or they would freeze along with the game.
void GameManager::StopTime() {
    TargetTimeScale = 0.0f;
    Time::SetScale(0.0f);
    Tweens::SetUsesRealTime(true);
}

void GameManager::ResetTimeScale() {
    TargetTimeScale = 1.0f;
    Time::SetScale(1.0f);
    Tweens::SetUsesRealTime(false);
}

// Unless forced, a competitive mode refuses to slow down, so its pause menu opens over a running
// game. A return to 1 is accepted in every mode, and an unforced target is kept within 0 to 1.
void GameManager::ChangeTimeScale(float targetScale, bool forced) {
    if (!forced && targetScale < 1.0f && IsCompetitive(GameMode::CurrentGameType())) return;
    TargetTimeScale = forced ? targetScale : Clamp01(targetScale);
}

// Moves by 2 per real second, so going from 1 to the paused 0.001 takes about half a second.
// Scaled time would not do here: on the way back from a pause its steps would be a thousand times
// smaller.
void GameManager::EaseTimeScale() {
    if (Time::Scale() == TargetTimeScale) return;
    Time::SetScale(Clamp01(MoveTowards(Time::Scale(), TargetTimeScale, 2.0f * Time::UnscaledDelta())));
    Tweens::SetUsesRealTime(TargetTimeScale != 1.0f);
}

}  // namespace qh
