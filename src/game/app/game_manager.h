#pragma once

#include "engine/audio/mixer.h"
#include "engine/audio/sound.h"
#include "engine/base/math/curve.h"
#include "engine/console/console.h"
#include "engine/scene/loading/scenes.h"
#include "game/app/game_metrics.h"
#include "game/app/profile/player_profile.h"
#include "game/core/lists/fast_list.h"
#include "game/core/lists/reorderable_list.h"
#include "game/core/types/game_types.h"
#include "game/match/score/score_bonus.h"
#include "game/match/spawning/spawn_point.h"
#include "game/net/base_network_object.h"
#include "game/ui/active_ui.h"

namespace qh {

class AvatarBase;
class SceneCamera;
class TextMesh;
class UIRadialButton;
class UIVoiceChatMenu;

enum class MixerSnapshotType { Default, Death };

/// The application's one manager, which outlives scenes. Each of its duties has a source file in app/manager.
class GameManager : public BaseNetworkObject {
public:
    static void Describe(Type<GameManager>& type);

    static Ref<GameManager> Instance() { return gameManager; }
    static bool IsPersistent() { return gameManager && gameManager->makePersistent; }
    /// Takes over the values that belong to a scene from that scene's own manager.
    static void UpdateFromLoadedScene(Ref<GameManager> other);
    static void ShowCursor(bool show);
    /// Where the main camera is.
    static Vec3 staticEmitterPosition();
    /// Clears what belongs to one round.
    virtual void ResetGame();

    static inline Event<> OnPreSceneLoad;
    static inline Event<bool> OnGamePaused;
    static inline Event<Color, float> OnFlashScreen;  ///< and for how many seconds
    static inline Event<bool, float> OnRespawnNow;    ///< whether to show the notice, and the respawn time
    static inline Event<int> OnUpdateHitStreak;
    static inline Event<bool> OnWeaponsPoweredUp;

    // Loading scenes.

    /// Takes every client to the scene. Only the master may.
    void SendLoadLevel(const std::string& sceneName, bool avatarPlayersOnly);
    /// Both change the scene on this client only.
    static void LoadNetworkLevel(const std::string& sceneName);
    static void LoadLevel(const std::string& sceneName);
    static void EnableLoadingCamera(bool enable, const std::string& sceneName = {});
    static bool IsLoadingCameraEnabled();

    /// In lower case.
    static const std::string& CurrentSceneName() { return loadedSceneName; }
    static bool IsTownLoaded() { return isTownLoaded; }
    static bool IsTutorialLoaded() { return isTutorialLoaded; }
    static bool HasTownBeenReloaded();
    /// Where the player appears in the next level.
    static const SpawnPoint::TagRef& ActiveSpawnTag() { return activeSpawnTag; }
    static void SetActiveSpawnTag(SpawnPoint::TagRef tag);

    /// True while the flow that takes the player out of the room and home runs: the room's change of level is then
    /// for the others, and this player is not taken along.
    static bool IsLeavingForTown();
    static inline Ref<ActionFlow> leavingForTown;
    static inline bool IsReloadingTown = false;
    static inline bool IsLoadingFromTown = false;
    static inline bool launchedAsGroup = false;
    static inline std::string roomIdForGroup;

    // Pausing, quitting, recentring and the time scale.

    static bool IsPaused() { return gameManager && gameManager->gamePaused; }
    void ShowPauseMenu();
    void HidePauseMenu();
    void PauseGame(bool pause, bool fireEvent = true);
    void DelayedPauseGame() { PauseGame(true); }
    bool IsMenuVisible() const;
    /// A respawn moves the player, and a respawn, a death or a round's turn changes the hands: an open menu comes
    /// before the player again, with the controllers to work it, and gives back the latest hands when it closes.
    void BringMenuToPlayer();
    /// One of the flows that take the player somewhere else is running.
    bool IsMenuActionRunning() const;
    /// Seconds without input focus.
    static float VRFocusLostTime() { return gameManager ? gameManager->vrFocusLostTime : 0.0f; }

    /// While either is set, the pause button does nothing.
    static inline bool InhibitPausing = false;
    static inline bool InhibitLeaving = false;

    /// Saves, disconnects, fades out and ends the process.
    static void QuitGame();
    static bool IsQuitting() { return quitting; }

    static void RecenterPose();
    void RecenterCamera();
    void RecenterCameraInMenu();

    void StopTime();
    void ResetTimeScale();
    /// Unless forced, time never slows in a mode in which people play against each other.
    void ChangeTimeScale(float targetScale, bool forced);

    float TargetTimeScale = 1.0f;  ///< which the time scale eases towards

    // Switches that flows and modes set. They stay as they are left, across scenes too.

    bool EnableScoring() const;
    static bool EnableCasualMode();
    static void SetEnableCasualMode(bool enable);
    static bool EnableOneGestureReloads() { return gameManager && gameManager->enableOneGestureReloads; }
    void EnableWeaponPowerup(bool enabled, bool unlimitedAmmo, float bulletSpeedModifier);
    static bool ConsoleCommandsRegistered() { return consoleCommandsRegistered; }

    bool EnableColocation = false;
    bool EnableLocomotion = false;
    bool EnableWeapons = true;
    bool EnableReload = true;
    bool EnableReloadQueueing = true;
    bool EnableHolstering = true;
    bool EnableAutoUnholster = false;
    bool EnableSpinning = false;
    bool EnableWeaponDropping = true;
    bool EnableStageAdvance = true;
    bool EnablePausing = true;
    bool enableScoring = true;  ///< read it through EnableScoring, which also asks the mode
    bool enableOneGestureReloads = true;
    float BulletSpeedMultiplier = 1.0f;
    bool UnlimitedAmmo = false;
    int nextStartingWeaponLimit = -1;  ///< for the next set-up of weapons only; -1 for none
    static inline bool NoTarget = false;
    static inline bool NoTargetBots = false;

    // Panels, the global menu's notices, and flows that start on every client.

    /// With `hideOthers` or `hidePause`, first hides the panels of the same or a lower priority.
    void RegisterUI(const ActiveUI& panel, bool hideOthers, bool hidePause, bool neverReshow);
    void UnregisterUI(Ref<ActionFlow> hideActions);
    /// Shows the panel that the last registration hid.
    void ReshowHiddenUI();
    void ResetPreviousUI() { previousUI.reset(); }

    void SendNetworkAction(const Object& target, const std::string& actionName);

    static void ConnectionTimeout();
    static void ConnectionLost(DisconnectCause cause);
    static void HandControllersLost();
    void OnPlayerJoinedEvent(Ref<NetPlayer> player);
    void OnPlayerDisconnectedEvent(Ref<NetPlayer> player);

    // Trips back to the hub: after inactivity, on request, or on the way to a destination chosen outside the game.

    static void InactivityDetected();
    static void CustomReloadTown(const std::string& headerStr, const std::string& infoStr,
                                 const std::string& reloadingStr);
    /// A room called "0" is any new room.
    static void RichPresenceLoadInstance(const std::string& sceneName, GameModeType gameMode, std::string roomName,
                                         const std::string& releaseChannel);
    static void RichPresenceClearData();

    static inline bool RichPresenceLoadInstanceCalled = false;
    static inline std::string RichPresenceSceneName;
    static inline GameModeType RichPresenceGameMode = GameModeType::Undefined;
    static inline std::string RichPresenceRoomName;
    static inline Ref<ActionFlow> RichPresenceActions;

    // The profile, and the player's options.

    static Ref<PlayerProfile> UserProfile() { return gameManager ? gameManager->Profile.get() : nullptr; }
    /// Does nothing when the save could not be opened, so as not to write over it.
    void SaveGameState();
    /// `val` runs from 0 to 100.
    static void SetSoundLevel(PlayerProfile::SoundLevel level, int val, bool saveToProfile);
    void ActivateAudioSnapShot(MixerSnapshotType snapshotType);
    static void IncrementMatchesPlayed();
    static void PostAchievementProgress(Callback<bool> onCompleted);

    static HandID DominantHand();
    static bool SwapMovementControllers();
    static bool IsLocomotionOnLeftHand();
    static bool IsLocomotionOnRightHand() { return !IsLocomotionOnLeftHand(); }
    static bool HeadSteering();
    static bool EnableSmoothTurning();
    static float SmoothTurnRate();
    static float SnapTurnIncrement();
    static float MoveSpeedScalar();
    static bool EnableTeleport();

    // Rounds, bonuses and the player's template.

    static constexpr std::string_view WeaponPrefabPath = "Weapons/";
    static constexpr std::string_view PlayerPrefabPath = "Player/";

    void OnStartRound();
    void StartRespawn(float respawnTime);
    void EndRespawn();
    static void FlashScreen(Color color, float durationSecs) { OnFlashScreen.Raise(color, durationSecs); }
    static int GetBonusScoreMultiplier();
    static Ref<Object> GetBonusScoreFxPrefab();
    std::string GetRandomPlayerPrefab(CharacterVariation& prefabVariation) const;

    // The headset's render and performance levels.

    static void ApplyRenderSettings();
    static void ChangeRenderScale(float renderScale);
    static void SetThrottlingBasedOnConfig();

    // What content sets. The first six are taken anew from each scene.

    MixerSnapshot defaultSnapshot;
    MixerSnapshot deathModeSnapshot;
    MixerSnapshot outOfBoundsSnapshot;
    float respawnTimeSecs = 10.0f;
    float delayBeforeRespawnAllowedSecs = 4.0f;
    Ref<ActionFlow> respawnNowActions;

    bool makePersistent = true;  ///< together with a parent called "__Game__"
    bool stopMusicOnSceneLoad = true;
    int numStartingWeapons = -1;      ///< -1 leaves it to the avatar
    float inactivitySeconds = 90.0f;  ///< -1 for never
    bool randomizePrefabs = false;
    PrefabList playerPrefabs;
    std::vector<ScoreBonus> bonuses;
    Curve volumeAdjustCuve{{{0.0f, 0.0f}, {0.1f, 0.6f}, {1.0f, 1.0f}}};  ///< from a slider to the mixer's range
    SoundRef playerJoinedSound;
    SoundRef playerLeftSound;

    /// Each is found by its name unless it is set.
    Ref<Object> pauseMenuObject;
    Ref<UIRadialButton> pauseMenuYesButton;
    Ref<UIRadialButton> pauseMenuYesHomeButton;
    Ref<UIVoiceChatMenu> voiceChatMenu;

protected:
    virtual void OnSceneAwake();
    virtual void OnSceneStart();
    virtual void OnSceneUpdate();
    virtual void OnSceneDestroy();

private:
    /// The three lines of the overlay that shows on the way back to the hub.
    struct OverlayTexts {
        std::string header;
        std::string info;
        std::string reloading;
    };

    static constexpr float globalFadeTime = 0.75f;

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override { OnSceneUpdate(); }
    void OnDestroy() override { OnSceneDestroy(); }
    void OnPause(bool isPaused) override;
    void OnFocus(bool focused) override;
    void OnQuit() override;
    void OnLevelEntering(Object& scene, LoadMode mode);
    void OnLevelFinishedLoading(const std::string& scene, LoadMode mode);

    void OnLoadNetworkLevel(const std::string& sceneName);
    static Routine DelayedLoadNetworkLevel();
    Routine BringMenuToPlayerAfterTheRig();
    void OnHandsChanged();
    static void BeginLoad(const std::string& sceneName);
    static void PreloadCleanup();
    static void CheckMenuReload(const std::string& sceneName);
    static void QueryLevelName();

    void ReadRecenterButton();
    void ReadPauseButton();
    void EaseTimeScale();
    void SubscribeToHmdEvents(bool subscribe);
    void DelayedHMDNotFound();
    void Headset_OnAcquired();
    void Headset_OnLost();
    void Headset_OnMounted();
    void Headset_OnUnmounted();
    void Headset_OnFocusLost();
    void Headset_OnFocusAcquired();
    static Routine DelayedQuitGame();
    void OnEndSession();

    static void RegisterConsoleCommands();

    void InitGlobalMenu();
    void FindMenuParts();
    void FindOverlayTexts();
    void OnNetworkAction(const std::string& targetName, const std::string& actionName);

    void WatchInactivity();
    void ContinueTownReload();
    void ContinueDestinationTravel();
    bool IsOverlayBusy() const;
    void SetOverlayTexts(const OverlayTexts& texts);

    void LoadGameState();

    void AvatarBase_OnBulletsHit(Ref<AvatarBase> owner, int hitStreak);
    void AvatarBase_OnBulletsMissed(Ref<AvatarBase> owner, int hitStreak);
    const ScoreBonus* CurrentBonus() const;
    void ClearBonus();

    static inline Ref<GameManager> gameManager;
    static inline bool consoleCommandsRegistered = false;
    static inline ConsoleVariable<bool> cmdForceCasualMode;
    static inline bool quitting = false;
    static inline bool endSessionSent = false;
    static inline std::string loadedSceneName;
    static inline std::string cachedSceneName;  ///< that the master has asked for
    static inline bool isTownLoaded = false;
    static inline bool isTutorialLoaded = false;
    static inline SpawnPoint::TagRef activeSpawnTag;

    std::shared_ptr<PlayerProfile> Profile;
    bool profileWasLoaded = false;
    GameMetrics gameMetrics;

    Ref<SceneCamera> loadingCamera;
    Ref<ActionFlow> showLoadingCameraActions;
    Ref<ActionFlow> showMenuActions, hideMenuActions;
    RoutineHandle bringingMenu;  ///< one at a time: a second would keep the menu's own hands for giving back
    Ref<ActionFlow> connectionTimeoutActions, connectionLostActions, playerDisconnectedActions;
    Ref<ActionFlow> inactivityDetectedActions, autoRunActions;
    Ref<ActionFlow> hmdLost, hmdAcquired, focusLost, focusAcquired, controllersLost;
    Ref<TextMesh> inactivityHeaderText, inactivityInfoText, inactivityReloadingText;
    FastList<ActiveUI> activeUI;
    std::optional<ActiveUI> previousUI;
    float lastPlayerJoinedTime = 0.0f;
    float lastPlayerLeftTime = 0.0f;

    bool gamePaused = false;
    float recenterButtonDownTime = 0.0f;  ///< real time; 0 for none
    float lastButtonDownTime = 0.0f;      ///< the same for the pause button
    float vrFocusLostTime = 0.0f;
    bool subscribedToHmdEvents = false;
    bool ignoreFirstFocusLostEvent = true;
    bool ignoreFirstHmdAcquiredEvent = true;

    float inactivityTimer = 0.0f;
    bool inactivityDetectedCalled = false;
    bool inactivityActionTriggered = false;
    std::optional<OverlayTexts> customReloadTown;  ///< while a reload is pending

    int currentBonusLevel = -1;
    SoundRef queuedBonusActivatedSound;
};

}  // namespace qh
