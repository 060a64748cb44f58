#include "game/avatar/avatar_player.h"
#include "game/flow/action_node.h"
#include "game/flow/nodes/registration.h"
#include "game/match/game_mode.h"

namespace qh::ActionFlowData {
namespace {

/// Switches a level's match on or off. Each client switches its own copy; the mode decides what only the master does.
struct ActivateGameMode : ActionNode {
    enum class Mode { Enable = 0, Disable = 1, DisableCurrent = 2 };

    static void Describe(Type<ActivateGameMode>& type) {
        type.Base<ActionNode>()
            .Field("gameMode", &ActivateGameMode::gameMode)
            .Field("action", &ActivateGameMode::action);
    }

    Status OnExecute() override {
        if (action == Mode::DisableCurrent) {
            if (const Ref<GameMode> current = GameMode::Get()) current->DeactivateGameMode();
        } else if (gameMode) {
            action == Mode::Enable ? gameMode->ActivateGameMode() : gameMode->DeactivateGameMode();
        }
        return MarkCompleted();
    }

    Ref<GameMode> gameMode;
    Mode action = Mode::Enable;
};

/// Moves the round on. Only the master's word counts; elsewhere the node just completes.
struct AdvanceGameMode : ActionNode {
    static void Describe(Type<AdvanceGameMode>& type) {
        type.Base<ActionNode>().Field("gameMode", &AdvanceGameMode::gameMode).Field("state", &AdvanceGameMode::state);
    }

    Status OnExecute() override {
        if (!gameMode) {
            Log::Error("[AdvanceGameMode] Error - GameMode not specified!");
            return MarkFailure();
        }
        gameMode->SyncServerState(state);
        return MarkCompleted();
    }

    Ref<GameMode> gameMode;
    GameMode::ServerState state = GameMode::ServerState::RoundStarted;
};

/// Readies the local player, or takes it out again while the mode waits.
struct TogglePlayerReady : ActionNode {
    static void Describe(Type<TogglePlayerReady>& type) {
        type.Base<ActionNode>().Field("gameMode", &TogglePlayerReady::gameMode).Field("team", &TogglePlayerReady::team);
    }

    Status OnExecute() override {
        if (!gameMode) {
            Log::Error("[TogglePlayerReady] ERROR - game mode not specified on {}", GetActionName());
        } else if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) {
            gameMode->TogglePlayerReady(local, team);
        }
        return MarkCompleted();
    }

    Ref<GameMode> gameMode;
    Team team = Team::Undefined;
};

}  // namespace

void RegisterGameModeNodes() {
    RegisterNodes<ActivateGameMode, AdvanceGameMode, TogglePlayerReady>();
}

}  // namespace qh::ActionFlowData
