/*
 * Sets up the one game manager, starts it, and keeps it in step with level changes. OnCreate
 * claims the shared instance and subscribes to the events; OnStart then reads settings, level
 * name, menu and saved profile, in that order. On each later level, the name is read as the level
 * is entered and again once it has loaded, when the flags of the match are reset too.
 * OnSceneDestroy takes back the subscriptions, so one added in OnSceneAwake needs its counterpart
 * there. A level that cannot be loaded ends up in OnLevelRefused.
 */
#include "engine/base/text/text.h"
#include "engine/host/launch_options.h"
#include "engine/render/components/camera.h"
#include "engine/render/components/lighting.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/frame.h"
#include "engine/window/keys.h"
#include "engine/xr/headset.h"
#include "game/app/game_manager.h"
#include "game/app/game_settings.h"
#include "game/avatar/avatar_base.h"
#include "game/flow/action_flow.h"
#include "game/hands/hand_controller.h"
#include "game/net/voice/ui_voice_chat_menu.h"
#include "game/presentation/camera/scene_camera.h"
#include "game/presentation/screen/screen_fader.h"
#include "game/ui/menus/ui_radial_button.h"

namespace qh {
namespace {

constexpr float kRefusalFadeSecs = 0.75f;

/// A level that proves broken stays out whole: the player goes back to the hub, or, with nothing to go back to (the
/// hub itself, or the scene that `--scene` names, which the player asked for in place of the hub), the game ends.
void OnLevelRefused(const std::string& sceneName, const std::string& error, LoadMode mode) {
    if (mode == LoadMode::Additive) return;  // a menu's loader answers for its own
    // The active scene matters: a scene named by the option and refused at startup ends the game,
    // but the same scene refused later, from the hub, only brings up the notice.
    const bool askedFor =
        EqualsIgnoreCase(Scenes::ActiveName(), "startup") && EqualsIgnoreCase(LaunchOptions::Get().scene, sceneName);
    if (ContainsIgnoreCase(sceneName, "townhub") || askedFor) {
        Log::Error("[GameManager] The game cannot go on without the scene {}: {}", sceneName, error);
        return Application::QuitFailing();
    }
    Log::Error("[GameManager] The level {} is broken, and the player goes back to town: {}", sceneName, error);
    // The screen may have been faded to black for the load, and the notice would be invisible
    // without this.
    ScreenFader::StartFade(Fade::In, kBlack, kRefusalFadeSecs);
    const Ref<GameManager> manager = GameManager::Instance();
    const Ref<ActionFlow> notice = manager ? ActionFlow::Find(manager->pauseMenuObject, "levelRefused") : nullptr;
    if (!notice) return Log::Error("[GameManager] There is no notice of a broken level.");
    const Ref<Object> info = notice->GetObject().Find("parent/_info/header_text");
    // The text is optional: without it the notice still runs, just without the error.
    if (const Ref<TextMesh> text = info ? info->GetComponent<TextMesh>() : nullptr) text->SetText(error);
    notice->RestartActions();
}

}  // namespace

void GameManager::Describe(Type<GameManager>& type) {
    QH_FIELDS(type.Base<BaseNetworkObject>().Early(), defaultSnapshot, deathModeSnapshot, outOfBoundsSnapshot,
              respawnTimeSecs, delayBeforeRespawnAllowedSecs, respawnNowActions, makePersistent, stopMusicOnSceneLoad,
              numStartingWeapons, inactivitySeconds, randomizePrefabs, playerPrefabs, bonuses, volumeAdjustCuve,
              playerJoinedSound, playerLeftSound, pauseMenuObject, pauseMenuYesButton, pauseMenuYesHomeButton,
              voiceChatMenu);
    // A level change is accepted from the master client alone, which matches SendLoadLevel, where
    // any other client returns at once. Network actions may come from any client.
    type.Remote("OnLoadNetworkLevel", &GameManager::OnLoadNetworkLevel, Sender::Master)
        .Remote("OnNetworkAction", &GameManager::OnNetworkAction, Sender::Anyone);
}

// Copies only the mixer snapshots and respawn settings from a level's own manager. The lasting
// manager keeps its menu, sounds and profile.
void GameManager::UpdateFromLoadedScene(Ref<GameManager> other) {
    if (!gameManager || !other) return;
    gameManager->defaultSnapshot = other->defaultSnapshot;
    gameManager->deathModeSnapshot = other->deathModeSnapshot;
    gameManager->outOfBoundsSnapshot = other->outOfBoundsSnapshot;
    gameManager->respawnTimeSecs = other->respawnTimeSecs;
    gameManager->delayBeforeRespawnAllowedSecs = other->delayBeforeRespawnAllowedSecs;
    gameManager->respawnNowActions = other->respawnNowActions;
}

void GameManager::ShowCursor(bool show) {
    Cursor::Show(show);
}

// Falls back from the main scene camera to the current camera, and then to the origin, so callers
// get a position even with no camera at all.
Vec3 GameManager::staticEmitterPosition() {
    if (const Ref<SceneCamera> main = SceneCamera::Find(CameraType::Main)) return main->Position();
    const Ref<Camera> current = Camera::Current();
    return current ? current->Position() : kZero;
}

// Runs at the start and after each finished load, so a level that wants to inhibit pausing or
// leaving must set the flags after that, or they are cleared again.
void GameManager::ResetGame() {
    gamePaused = false;
    ClearBonus();
    enableScoring = true;
    InhibitPausing = false;
    InhibitLeaving = false;
}

// A second manager disables itself and returns before OnSceneAwake, so it neither replaces the
// shared instance nor handles any event twice.
void GameManager::OnCreate() {
    BaseNetworkObject::OnCreate();
    if (gameManager) {
        Log::Error("[GameManager] RE-ENTRANT GAME MANAGER INIT");
        return SetEnabled(false);
    }
    gameManager = this;
    // An empty profile, so that code reading Profile has something to read until LoadGameState
    // puts the saved one in its place.
    Profile = std::make_shared<PlayerProfile>();
    OnSceneAwake();
}

void GameManager::OnSceneAwake() {
    if (!HasView()) Log::Error("[GameManager] The game manager has no replicated view.");
    Log::Info("[GameManager] QualitySettings.antiAliasing = {}", Render::kSamples);
    Log::Info("[GameManager] QualitySettings.pixelLightCount = {}", RenderSettings::Get().pixelLightCount);
    Log::Info("[GameManager] QualitySettings.anisotropicFiltering = Disable");  // the renderer has none
    gameMetrics.Init();
    AvatarBase::OnBulletsHit.Subscribe(this, &GameManager::AvatarBase_OnBulletsHit);
    AvatarBase::OnBulletsMissed.Subscribe(this, &GameManager::AvatarBase_OnBulletsMissed);
    Scenes::OnEntering.Subscribe(this, &GameManager::OnLevelEntering);
    Scenes::OnLoaded.Subscribe(this, &GameManager::OnLevelFinishedLoading);
    // A free function, not a method, so it has to be unsubscribed by its own name and not by this.
    Scenes::OnRefused.Subscribe(OnLevelRefused);
    HandController::OnHandConfigurationChanged.Subscribe(this, &GameManager::OnHandsChanged);
}

void GameManager::OnStart() {
    ShowCursor(false);
    Keys::Reset();
    OnSceneStart();

    const Ref<Object> parent = GetObject().Parent();
    if (!makePersistent || !parent || parent->Name() != "__Game__") return;
    Log::Info("[GameManager] Initializing persistent game objects");
    // The whole parent is kept, not just this object, because the loading camera and the pause
    // menu are looked up beneath it.
    parent->MakePersistent();
}

void GameManager::OnSceneStart() {
    SetThrottlingBasedOnConfig();
    EnableLocomotion = GameSettings::GetBool(GameSettings::enable_locomotion);
    RegisterConsoleCommands();
    ResetGame();
    ActivateAudioSnapShot(MixerSnapshotType::Default);
    QueryLevelName();
    InitGlobalMenu();
    LoadGameState();
    // The game goes on with the empty profile, and SaveGameState then writes nothing.
    if (!profileWasLoaded) Log::Error("[GameManager] Error SAVEGAME and player profile were not loaded!");
    if (!Headset::IsConnected()) {
        Log::Error("HMD IS NOT PRESENT *****************");
        CallAfter(6.0f, &GameManager::DelayedHMDNotFound);
    }
    // OnSceneUpdate watches for inactivity only while this is above zero, so -1 turns the watch
    // off.
    if (GameSettings::GetBool(GameSettings::disable_afk)) inactivitySeconds = -1.0f;
}

// The level's own objects read its name as they start, before the load is reported.
void GameManager::OnLevelEntering(Object&, LoadMode) {
    QueryLevelName();
}

// The load mode is not looked at, so a scene added to a running level resets the flags as well.
// The name is read before ForceDryFire, which depends on whether the hub is loaded now.
void GameManager::OnLevelFinishedLoading(const std::string&, LoadMode) {
    SetThrottlingBasedOnConfig();
    ResetGame();
    QueryLevelName();
    HandController::ForceDryFire(IsTownLoaded());
}

void GameManager::OnSceneDestroy() {
    AvatarBase::OnBulletsHit.Unsubscribe(this);
    AvatarBase::OnBulletsMissed.Unsubscribe(this);
    Scenes::OnEntering.Unsubscribe(this);
    Scenes::OnLoaded.Unsubscribe(this);
    Scenes::OnRefused.Unsubscribe(OnLevelRefused);
    HandController::OnHandConfigurationChanged.Unsubscribe(this);
    if (subscribedToHmdEvents) SubscribeToHmdEvents(false);
}

}  // namespace qh
