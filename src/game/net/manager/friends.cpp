/*
 * Asks the platform for friends, then the server for their rooms, in rounds that end once the
 * player is in a room. Each call to enable it replaces the running routine, and the answers are
 * kept in the first manager.
 */
#include "engine/net/network.h"
#include "game/net/net_manager.h"
#include "game/platform/platform.h"

namespace qh {
namespace {

Routine QueryFriendsRooms(float delaySecs) {
    while (!Network::InRoom()) {
        Platform::QueryFriends(Platform::QueryType::LoggedIn, nullptr);
        co_await Seconds(1.0f);
        if (const std::vector<std::string> ids = Platform::InAppFriends(); !ids.empty()) {
            Network::Client().FindFriends(ids);
            co_await Seconds(1.0f);
        }
        // A round that found friends has already waited 2 seconds, so a delay of 10 adds 8 here.
        co_await Seconds(std::max(delaySecs - 2.0f, 2.0f));
    }
}

}  // namespace

void NetManager::EnableFriendsRoomsQuery(bool enable, float delaySecs) {
    queryFriendsCoroutine.Stop();
    if (!enable || !theNetManager) return;
    if (!Platform::CurrentUser()) {
        return Log::Warning("[NetManager] Warning - friends query ignored b/c Platform is not initialized");
    }
    queryFriendsCoroutine = theNetManager->StartRoutine(QueryFriendsRooms(delaySecs));
}

void NetManager::OnFriendListUpdate(const std::vector<FriendInfo>& friendList) {
    if (theNetManager == this) friends = friendList;
}

}  // namespace qh
