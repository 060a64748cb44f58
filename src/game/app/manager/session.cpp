/*
 * Ties the game manager to headset events, application pause and focus, and the end of the
 * session. Headset loss and focus changes drive optional action flows, and focus also pauses the
 * game. Quitting disconnects, ends the session, fades out and closes the application after a
 * delay; one-shot flags keep the quit and session end from running twice.
 */
#include "engine/audio/audio.h"
#include "engine/net/network.h"
#include "engine/scene/frame.h"
#include "engine/window/keys.h"
#include "engine/xr/headset.h"
#include "game/app/game_manager.h"
#include "game/flow/optional_flow.h"
#include "game/net/net_manager.h"
#include "game/presentation/screen/screen_fader.h"

namespace qh {

void GameManager::SubscribeToHmdEvents(bool subscribe) {
    // One table serves both directions, so each handler subscribed here is also unsubscribed.
    const std::pair<Event<>&, void (GameManager::*)()> handlers[] = {
        {Headset::OnAcquired, &GameManager::Headset_OnAcquired},
        {Headset::OnLost, &GameManager::Headset_OnLost},
        {Headset::OnMounted, &GameManager::Headset_OnMounted},
        {Headset::OnUnmounted, &GameManager::Headset_OnUnmounted},
        {Headset::OnFocusLost, &GameManager::Headset_OnFocusLost},
        {Headset::OnFocusAcquired, &GameManager::Headset_OnFocusAcquired},
    };
    for (const auto& [event, handler] : handlers) {
        subscribe ? event.Subscribe(this, handler) : event.Unsubscribe(this, handler);
    }
    subscribedToHmdEvents = subscribe;
}

void GameManager::DelayedHMDNotFound() {
    if (!Headset::IsConnected()) Headset_OnLost();
}

void GameManager::Headset_OnAcquired() {
    // The flag swallows a single event and clears itself; later ones run the flows.
    if (std::exchange(ignoreFirstHmdAcquiredEvent, false)) return;
    OptionalFlow::Stop(hmdLost);
    OptionalFlow::Restart(hmdAcquired);
}

void GameManager::Headset_OnLost() {
    OptionalFlow::Restart(hmdLost);
}

void GameManager::Headset_OnMounted() {
    Audio::SetMasterVolume(1.0f);
}

void GameManager::Headset_OnUnmounted() {
    Audio::SetMasterVolume(0.0f);
}

void GameManager::Headset_OnFocusLost() {
    // A swallowed loss neither pauses the game nor starts the flow.
    if (std::exchange(ignoreFirstFocusLostEvent, false)) return;
    PauseGame(true);
    OptionalFlow::Start(focusLost);
}

void GameManager::Headset_OnFocusAcquired() {
    PauseGame(false);
    OptionalFlow::Stop(focusLost);
    OptionalFlow::Start(focusAcquired);
}

void GameManager::OnPause(bool isPaused) {
    NetManager::SetPlayerPaused(isPaused);
    if (isPaused) {
        // The save and the handoff happen on entering the pause, not on leaving it.
        SaveGameState();
        NetManager::HandoffMasterClient();
    }
    Log::Info("ON APPLICATION PAUSE: {} Real Time: {}", ToText(isPaused), Time::Real());
}

void GameManager::OnFocus(bool focused) {
    Log::Info("ON APPLICATION FOCUS: {} Real Time: {}", ToText(focused), Time::Real());
}

void GameManager::OnQuit() {
    // An instance that is not the current manager must not end the game.
    if (gameManager == this) QuitGame();
}

void GameManager::QuitGame() {
    // Set before anything else, so a later call, such as one from OnQuit during shutdown, returns
    // at once.
    if (std::exchange(quitting, true)) return;
    Network::Client().Disconnect();
    if (gameManager) gameManager->OnEndSession();
    ScreenFader::StartFade(Fade::Out, kRed, globalFadeTime, 0.0f, true);
    Routines::Start(nullptr, DelayedQuitGame());
    Keys::Reset();
}

Routine GameManager::DelayedQuitGame() {
    // Outlasts the fade by half a second: a fade of 2 seconds quits after 2.5.
    co_await RealSeconds(globalFadeTime + 0.5f);  // the game may be paused
    Application::Quit();
}

void GameManager::OnEndSession() {
    // Saves once per session end, whether QuitGame or another caller gets here first.
    if (std::exchange(endSessionSent, true)) return;
    SaveGameState();
    Network::Client().Disconnect();
    Log::Info("[GameManager] End Session");
}

}  // namespace qh
