/*
 * Names the player after the platform user, or after the machine when there is none, and connects
 * if connectOnStartUp asks for it. The claimed user ID is set before ConnectToServer, and a client
 * already online keeps the one it has.
 */
#include "engine/base/system/machine.h"
#include "engine/net/network.h"
#include "game/net/net_manager.h"
#include "game/platform/platform.h"

namespace qh {

void NetManager::NamePlayer(const Online::User* user) {
    SetPlayerName(user ? user->name : MachineName());
    if (user) SetPlayerPlatformID(std::to_string(user->id));
}

// The sign-in event hands its handlers their own copy.
void NetManager::OnPlatformUserLoggedIn(Platform::UserPtr user) {  // NOLINT(performance-unnecessary-value-param)
    RefreshPlatformParty();
    RoomClient& net = Network::Client();
    if (!user) {
        Log::Warning("[NetManager] Warning platform user not available");
        if (!connectOnStartUp) return;
        SetPlayerName("");
        return ConnectToServer();
    }

    NamePlayer(user.get());
    // An offline client is let through: it still takes the claimed ID, but the last check keeps it
    // from connecting.
    if (net.IsConnected() && !net.IsOffline()) {
        if (enableAuthentication) Log::Warning("[NetManager] Warning: authentication UserID set after connect");
        return;
    }
    if (enableAuthentication) {
        Log::Info("[NetManager] Setting authentication UserID = {}", user->id);
        net.dialing.claimedUser = std::to_string(user->id);
    }
    if (connectOnStartUp && !net.IsOffline()) ConnectToServer();
}

}  // namespace qh
