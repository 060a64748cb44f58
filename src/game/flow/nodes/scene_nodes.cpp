#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "game/app/game_manager.h"
#include "game/app/game_settings.h"
#include "game/app/startup.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/node_kinds.h"
#include "game/flow/nodes/registration.h"
#include "game/match/game_mode.h"
#include "game/net/net_manager.h"

namespace qh::ActionFlowData {
namespace {

/// Leaves the start-up scene for the first real one.
struct FinishStartupLoad : ActionNode {
    static void Describe(Type<FinishStartupLoad>& type) { QH_FIELDS(type.Base<ActionNode>(), sceneName, delaySecs); }

    Status OnExecute() override {
        if (IsRunning()) return Startup::GetLoadingProgress() >= SceneLoad::kReady ? MarkCompleted() : status;
        if (sceneName.Get().empty()) return FailWithWarning("[FinishStartupLoad] Invalid scene name");
        Log::Info("[FinishStartupLoad] = {}", sceneName.Get());
        Startup::FinishLoading(sceneName.Get(), delaySecs);
        return MarkRunning();
    }

    Bindable<std::string> sceneName;
    float delaySecs = 0.5f;
};

struct LoadScene : ActionNode {
    static void Describe(Type<LoadScene>& type) { QH_FIELDS(type.Base<ActionNode>(), sceneName); }

    Status OnExecute() override {
        if (sceneName.Get().empty()) return FailWithWarning("[LoadScene] Invalid scene name");
        Log::Info("---------------------------------------------------\n[LoadScene] = {}", sceneName.Get());
        GameManager::LoadLevel(sceneName.Get());
        return MarkCompleted();
    }

    Bindable<std::string> sceneName;
};

/// Leaves the match and its room, a step at a time. Loading the hub is up to the nodes that follow.
struct ReturnToTown : ActionNode {
    static void Describe(Type<ReturnToTown>& type) { QH_FIELDS(type.Base<ActionNode>(), spawnTag, attemptReconnect); }

    void OnGraphStarted() override {
        leftGameMode = leftRoom = handedOffMasterClient = false;
        waitUntilTime = 0.0f;
    }

    Status OnExecute() override {
        GameManager::leavingForTown = Flow();
        if (Network::InRoom()) {
            leftGameMode ? LeaveRoom() : LeaveGameMode();
            return MarkWaiting();
        }
        if (Network::Client().IsConnectedAndReady()) {
            Log::Error("[ReturnToTown] ReturnToTown complete");
            GameManager::IsReloadingTown = true;
            GameManager::SetActiveSpawnTag({spawnTag});
            return MarkCompleted();
        }
        // A leave that the room has not answered yet is no lost connection.
        if (!attemptReconnect || Network::Client().State() == ClientState::Leaving) return MarkWaiting();
        Log::Error("[ReturnToTown] Attempting to reconnect");
        GameManager::IsLoadingFromTown = false;
        // The new connection arrives as a leave's return does, and the hub takes it into its room as after any
        // return; else it would arrive in no room at all (a leave's flags outlive the connection that was lost) or
        // in one named after the level that is being left.
        NetManager::ignoreReconnectToMaster = NetManager::ignoreJoinedRoom = true;
        GameManager::IsReloadingTown = true;
        NetManager::Reconnect();
        return MarkCompleted();
    }

    void LeaveGameMode() {
        Log::Error("[ReturnToTown] Leaving game mode");
        const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
        const Ref<GameMode> mode = GameMode::Get();
        if (local && mode && mode->IsAvatarReady(local)) {
            local->SetInhibitDyingWhenLeaving(true);
            Log::Error("[ReturnToTown]   .. leaving game mode");
            mode->LeaveGameMode(local);
            waitUntilTime = Time::Now() + 1.0f;
        }
        leftGameMode = true;
        if (GameManager::UserProfile()) GameManager::UserProfile()->newUser = false;
    }

    void LeaveRoom() {
        if (Time::Now() < waitUntilTime) return;
        const bool hasHeir = Network::IsMasterClient() && Network::Client().Players().size() > 1;
        if (hasHeir && !std::exchange(handedOffMasterClient, true)) {
            Log::Error("[ReturnToTown] Handing off master client");
            NetManager::HandoffMasterClient();
            waitUntilTime = Time::Now() + 0.5f;
        } else if (!std::exchange(leftRoom, true)) {
            Log::Error("[ReturnToTown] Leaving room");
            NetManager::ignoreReconnectToMaster = NetManager::ignoreJoinedRoom = true;
            Network::Client().LeaveRoom();
            GameManager::IsLoadingFromTown = false;
        }
    }

    std::string spawnTag;
    bool attemptReconnect = false;
    bool leftGameMode = false;
    bool leftRoom = false;
    bool handedOffMasterClient = false;
    float waitUntilTime = 0.0f;
};

/// Takes everyone in the room to a scene; only the master's word counts. Or takes this client alone.
struct LoadNetworkScene : ActionNode {
    static void Describe(Type<LoadNetworkScene>& type) {
        QH_FIELDS(type.Base<ActionNode>(), sceneName, localPlayerOnly);
    }

    Status OnExecute() override {
        if (sceneName.IsUnset() || sceneName.Get().empty())
            return FailWith("[LoadNetworkScene] Error - invalid scene name");
        if (localPlayerOnly) {
            GameManager::LoadNetworkLevel(sceneName.Get());
        } else if (Network::IsMasterClient() && GameManager::Instance()) {
            Log::Info("[LoadNetworkScene] Initiating scene change to -> {}", sceneName.Get());
            GameManager::Instance()->SendLoadLevel(sceneName.Get(), false);
        }
        return MarkCompleted();
    }

    Bindable<std::string> sceneName;
    bool localPlayerOnly = false;
};

struct ExitGame : ActionNode {
    Status OnExecute() override {
        Log::Error("[ExitGame] Exiting game from action: {}/{}", Agent().Name(), Flow().actionName);
        GameManager::QuitGame();
        return MarkCompleted();
    }
};

struct IsLoadingFromTown : ActionBranchedNode {
    Status OnExecute() override { return Branch(GameManager::IsLoadingFromTown); }
};

struct IsReturningToTown : ActionBranchedNode {
    Status OnExecute() override { return Branch(GameManager::IsReloadingTown); }
};

struct StartSpectator : ActionNode {};

struct IsSpectatorMode : ActionBranchedNode {
    Status OnExecute() override { return Branch(GameSettings::GetBool(GameSettings::spectator_mode)); }
};

/// Link 0 while the player is at the headset, link 1 once it has been without focus that long.
struct CheckAFKTimeout : ActionBranchedNode {
    static void Describe(Type<CheckAFKTimeout>& type) { QH_FIELDS(type.Base<ActionNode>(), timeOutSecs); }

    Status OnExecute() override { return Branch(GameManager::VRFocusLostTime() < timeOutSecs); }

    float timeOutSecs = 20.0f;
};

}  // namespace

void RegisterSceneNodes() {
    RegisterNodes<FinishStartupLoad, LoadScene, ReturnToTown, LoadNetworkScene, ExitGame, IsLoadingFromTown,
                  IsReturningToTown, StartSpectator, IsSpectatorMode, CheckAFKTimeout>();
}

}  // namespace qh::ActionFlowData
