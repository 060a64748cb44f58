/*
 * Holds an action flow back until the network reaches the state the flow asks for. The first run
 * arms a deadline and leaves the node running; later runs test the connection before the clocks,
 * so a connection that arrives together with a timeout still wins. Two clocks run side by side:
 * the script's own timeout, which reports once and lets the wait go on, and a fixed pair of
 * countdowns that ends in an error.
 */
#include "engine/base/enum.h"
#include "engine/net/network.h"
#include "engine/scene/time.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/avatar/avatar_spectator.h"
#include "game/flow/action_node.h"
#include "game/flow/nodes/registration.h"
#include "game/match/game_variables_manager.h"
#include "game/net/net_manager.h"

namespace qh::ActionFlowData {
namespace {

/// Waits until this client is in its room, or has also spawned there. It reconnects after half a minute and gives
/// up half a minute later.
struct WaitForConnect : ActionNode {
    enum class ConnectionType { InRoom = 0, AvatarSpawned = 1, ConnectedAndReady = 2 };

    static void Describe(Type<WaitForConnect>& type) {
        QH_FIELDS(type.Base<ActionNode>(), connectType, timeOutSecs, timeOutActions, sendTimeoutEvent);
    }

    Status OnExecute() override {
        if (Time::Real() > nextUpdateTime) {
            Log::Info("[WaitForConnect] Waiting for {} Time: {}", EnumName(connectType), Time::Now());
            nextUpdateTime = Time::Real() + 2.0f;
        }
        // The first run only sets the deadline; a connection that already holds is noticed on the
        // next run.
        if (!IsRunning()) {
            timeOutTime = Time::Real() + timeOutSecs;
            return MarkRunning();
        }
        if (Network::Client().IsConnected() && Holds()) return MarkCompleted();

        // This timeout does not end the wait: timedOut keeps it from reporting twice, and a later
        // connection still completes the node. A connect exception brings it forward, but with
        // timeOutSecs at 0 neither cause is reported.
        if (!timedOut && timeOutSecs > 0.0f && (Time::Real() > timeOutTime || NetManager::ExceptionOnConnect)) {
            Log::Error("[WaitForConnect] Timed out waiting for connection to room: Exception = {}",
                       NetManager::ExceptionOnConnect);
            GameVariablesManager::SetRoomJoinError(
                "Timed out connecting to the room.\n\nPlease check your internet connection and try again later!");
            if (timeOutActions) timeOutActions->StartActions();
            if (sendTimeoutEvent) GameManager::ConnectionTimeout();
            timedOut = true;
        }
        if (reconnectSecs > 0.0f) {
            reconnectSecs -= Time::Delta();
            if (reconnectSecs <= 0.0f) {
                Log::Error("[WaitForConnect] Try reconnect.");
                reconnectSecs = -1.0f;
                NetManager::Reconnect();
            }
        } else if (forceTimeoutSecs > 0.0f) {
            // Reached only once reconnectSecs is at -1, so these 30 seconds start after the
            // reconnect and the error comes about 60 seconds in.
            forceTimeoutSecs -= Time::Delta();
            if (forceTimeoutSecs <= 0.0f) {
                Log::Error("[WaitForConnect] Force timeout.");
                forceTimeoutSecs = -1.0f;
                MarkError();
                GameManager::ConnectionTimeout();
            }
        }
        return status;
    }

    bool Holds() const {
        switch (connectType) {
            case ConnectionType::InRoom: return Network::InRoom();
            case ConnectionType::AvatarSpawned:
                return Network::InRoom() &&
                       (AvatarPlayer::LocalPlayerHasSpawned() || AvatarSpectator::LocalSpectatorHasSpawned());
            case ConnectionType::ConnectedAndReady:
                // Being ready on the name server does not count.
                return Network::Client().IsConnectedAndReady() && Network::Client().Server() != ServerKind::NameServer;
        }
        return false;
    }

    ConnectionType connectType = ConnectionType::AvatarSpawned;
    float timeOutSecs = 0.0f;
    Ref<ActionFlow> timeOutActions;
    bool sendTimeoutEvent = false;

    float timeOutTime = 0.0f;
    bool timedOut = false;
    float nextUpdateTime = 0.0f;
    float reconnectSecs = 30.0f;
    float forceTimeoutSecs = 30.0f;
};

}  // namespace

void RegisterRoomNodes() {
    RegisterNodes<WaitForConnect>();
}

}  // namespace qh::ActionFlowData
