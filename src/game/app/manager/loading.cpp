#include "engine/base/text/text.h"
#include "engine/graph/blackboard.h"
#include "engine/net/network.h"
#include "engine/render/components/lighting.h"
#include "engine/xr/headset.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/core/pools/object_pool.h"
#include "game/flow/action_flow.h"
#include "game/match/game_variables_manager.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/net/net_manager.h"
#include "game/presentation/audio/music_manager.h"
#include "game/presentation/camera/scene_camera.h"
#include "game/presentation/screen/screen_fader.h"

namespace qh {
namespace {

bool IsHub(std::string_view sceneName) {
    return ContainsIgnoreCase(sceneName, "townhub");
}

/// Asked before anything is faded or cleaned up, since a load that then fails leaves the player in the dark.
bool CanLoad(const std::string& sceneName) {
    if (Scenes::Exists(sceneName)) return true;
    Log::Error("[GameManager] There is no scene \"{}\" to load.", sceneName);
    return false;
}

}  // namespace

void GameManager::SendLoadLevel(const std::string& sceneName, bool avatarPlayersOnly) {
    if (!Network::IsMasterClient()) return;
    Log::Info("[GameManager] Master client initiating scene change to -> {}", sceneName);
    // Before the call, so that nobody whom the search still finds here misses it.
    NetManager::CarryRoomToLevel(sceneName);
    Network::MoveRoomOn(sceneName);
    if (!avatarPlayersOnly) return netView->Call(&GameManager::OnLoadNetworkLevel, To::AllViaServer, sceneName);

    for (const AvatarPlayer::PlayerDef& entry : AvatarPlayer::Get()) {
        if (!entry.netPlayer) continue;
        Log::Info("[SendLoadLevel] Sending '{}' to {}", sceneName, entry.netPlayer->Nickname());
        netView->Call(&GameManager::OnLoadNetworkLevel, entry.netPlayer, sceneName);
    }
}

bool GameManager::IsLeavingForTown() {
    return leavingForTown && leavingForTown->IsRunning();
}

void GameManager::OnLoadNetworkLevel(const std::string& sceneName) {
    Log::Info("[GameManager] Received OnLoadNetworkLevel( {} )", sceneName);
    if (IsLeavingForTown()) return Log::Info("[GameManager] Leaving for town: not following the room to {}", sceneName);
    if (!CanLoad(sceneName)) return;
    cachedSceneName = sceneName;
    ScreenFader::StartFade(Fade::Out, kBlack, globalFadeTime, 0.0f, true);
    StartRoutine(DelayedLoadNetworkLevel());
}

Routine GameManager::DelayedLoadNetworkLevel() {
    co_await RealSeconds(globalFadeTime + 0.25f);  // the game may be paused
    // The room's change of scene is for those in it: one who has left meanwhile, or has started to leave, as TOWN
    // does on its way to the hub, would otherwise be taken into the room's next level, and the load would stop the
    // leave halfway by hiding the menu that runs it.
    if (!Network::InRoom() || IsLeavingForTown()) {
        Log::Info("[GameManager] Out of the room: not following it to {}", cachedSceneName);
        co_return;
    }
    LoadNetworkLevel(cachedSceneName);
}

void GameManager::LoadNetworkLevel(const std::string& sceneName) {
    Log::Info("[GameManager] ------ Loading scene:       {} ------", sceneName);
    if (!CanLoad(sceneName)) return;
    if (!IsHub(sceneName)) IsReloadingTown = false;
    SetThrottlingBasedOnConfig();
    BeginLoad(sceneName);
}

void GameManager::LoadLevel(const std::string& sceneName) {
    if (!CanLoad(sceneName)) return;
    Headset::Settings().cpuLevel = Headset::Settings().gpuLevel = 3;
    BeginLoad(sceneName);
}

void GameManager::BeginLoad(const std::string& sceneName) {
    EnableLoadingCamera(true, sceneName);
    PreloadCleanup();
    CheckMenuReload(sceneName);
    Scenes::LoadAsync(sceneName);
}

void GameManager::PreloadCleanup() {
    OnPreSceneLoad.Raise();
    InhibitPausing = false;
    if (gameManager) {
        gameManager->activeUI.Clear();
        gameManager->ResetTimeScale();
        if (gameManager->stopMusicOnSceneLoad) MusicManager::PlayCommand(MusicCommand::Stop);
    }
    ObjectPool::PreSceneLoadCleanup();
    Sounds::DetachAll();
    RenderSettings::Get().pixelLightCount = 1;
}

void GameManager::CheckMenuReload(const std::string& sceneName) {
    if (!IsHub(sceneName)) return;
    MusicManager::ResetDefaultTracks();
    if (GameVariablesManager::IsValid()) GameVariablesManager::SetMainMenuReloaded(true);
}

void GameManager::EnableLoadingCamera(bool enable, const std::string& sceneName) {
    if (!gameManager || !gameManager->loadingCamera) return;
    const Ref<ActionFlow> show = gameManager->showLoadingCameraActions;
    if (show && !enable) show->StopActions();
    gameManager->loadingCamera->GetObject().SetActive(enable);
    if (!show || !enable) return;
    if (const Ref<Blackboard> blackboard = show->GetBlackboard()) blackboard->SetValue("SceneToLoad", sceneName);
    show->RestartActions();
}

bool GameManager::IsLoadingCameraEnabled() {
    return gameManager && gameManager->loadingCamera && gameManager->loadingCamera->GetObject().IsActiveSelf();
}

void GameManager::QueryLevelName() {
    // The hub and the end menu name the level only when nothing else is loaded.
    std::string name;
    for (const std::string& scene : Scenes::LoadedNames()) {
        name = ToLower(scene);
        if (!IsHub(name) && !Contains(name, "endmenu")) break;
    }
    isTownLoaded = IsHub(name);
    isTutorialLoaded = Contains(name, "tutorial");
    GameVariablesManager::SetLevelName(name);
    GameVariablesManager::SetLevelNameShort(Split(name, '/').back());
    loadedSceneName = name;
}

bool GameManager::HasTownBeenReloaded() {
    Log::Info("[HasTownBeenReloaded] isTownReloaded = {}  reloadingTown = {}", ToText(isTownLoaded),
              ToText(IsReloadingTown));
    return isTownLoaded && IsReloadingTown;
}

void GameManager::SetActiveSpawnTag(SpawnPoint::TagRef tag) {
    activeSpawnTag = std::move(tag);
    if (isTownLoaded) SpawnManager::ResetEventSpawns(SpawnGroup::Tagged);
    Log::Info("[GameManager] Active spawn tag = {}", activeSpawnTag.Name);
}

}  // namespace qh
