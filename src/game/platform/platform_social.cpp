/*
 * Handles friends, invites and rich presence for Platform. Friend queries fill two shared lists,
 * one of logged-in and one of invitable users, which the lookups then search; inviting someone
 * needs the second list, because the invite token is read from it. Invites arrive by query or by
 * notification and are announced through OnReceivedInvite, while the room ids they leave behind
 * answer the questions about a launch by invite. Rich presence has to be initialized before it can
 * be set or cleared, and launch links are passed on through OnRichPresenceLaunchIntentChanged.
 */
#include "engine/scene/time.h"
#include "game/platform/platform.h"

namespace qh {

// Gives null both for a missing list and for an id that is not in it.
Platform::UserPtr Platform::FindUser(const UserList& users, uint64_t userId) {
    if (!users) return nullptr;
    const auto found = std::ranges::find(*users, userId, &Online::User::id);
    // The returned pointer points at the user but shares ownership of the whole list. It stays
    // valid when a later query replaces the list, and keeps the old list alive until it is
    // dropped.
    return found == users->end() ? nullptr : UserPtr(users, &*found);
}

std::vector<std::string> Platform::InAppFriends() {
    std::vector<std::string> ids;
    // The local pointer holds the list for the length of the loop. With no list yet, or after a
    // failed query, the result is empty.
    if (const UserList friends = LoggedInFriends()) {
        for (const Online::User& user : *friends) ids.push_back(std::to_string(user.id));
    }
    return ids;
}

Platform::UserPtr Platform::FindOnlineUser(uint64_t userId) {
    return FindUser(LoggedInFriends(), userId);
}

Platform::UserPtr Platform::FindInvitableUser(uint64_t userId) {
    Log::Info("Find Invitable User: {}", userId);
    // The message is all this test adds: FindUser below returns null for a missing list anyway.
    if (!InvitableFriends())
        Log::Error("[Platform] Must query invitable friends first before calling FindInvitableUser()!");
    return FindUser(InvitableFriends(), userId);
}

// A query that wants no answer, such as that of the friends' rooms, leaves the slot to one that waits for its answer:
// the friends board would otherwise never hear back, and stay hidden.
void Platform::QueryFriends(QueryType type, Completion onCompleted) {
    if (!platformManager) return onCompleted(false);
    if (onCompleted || !platformManager->onCompletedQueryFriends)
        platformManager->onCompletedQueryFriends = std::move(onCompleted);
    if (type == QueryType::LoggedIn) return Send(Online::GetFriends{}, &Platform::OnLoggedInFriendsCallback);
    Send(Online::GetInvitableUsers{}, &Platform::OnInvitableFriendsCallback);
}

void Platform::OnLoggedInFriendsCallback(const ListReply<Online::User>& reply) {
    const bool success = Succeeded(reply, "[Platform] ERROR receiving logged in friends list: ");
    // A failed query drops the former list instead of keeping it, so lookups find nobody until one
    // succeeds. The list is replaced before the completion runs, which can therefore read the new
    // one.
    loggedInFriends = success ? std::make_shared<std::vector<Online::User>>(reply.payload) : nullptr;
    onCompletedQueryFriends.CallOnce(success);
}

void Platform::OnInvitableFriendsCallback(const ListReply<Online::User>& reply) {
    const bool success = Succeeded(reply, "[Platform] ERROR receiving invitable friends list: ");
    invitableFriends = success ? std::make_shared<std::vector<Online::User>>(reply.payload) : nullptr;
    if (success)
        Verbose("[Platform] Received invitable friends success count = {} Time: {}", reply.payload.size(), Time::Now());
    onCompletedQueryFriends.CallOnce(success);
}

// Needs a current room and an earlier successful query of invitable friends. When either is
// missing the completion gets false before this method returns, so callers must be ready for an
// answer from inside the call.
void Platform::InviteFriend(uint64_t userId, Completion onCompleted) {
    const RoomPtr room = CurrentRoom();
    if (!room) {
        // The warnings are written just for callers that wait for an answer.
        if (onCompleted) Log::Warning("[Platform] InviteFriend|User not yet in a room!");
        return onCompleted(false);
    }
    const UserPtr user = FindInvitableUser(userId);
    if (!user) {
        if (onCompleted) Log::Warning("[Platform] InviteFriend|FindInvitableUser({}) not found!", userId);
        return onCompleted(false);
    }
    Verbose("[Platform] InviteFriend {}|{} to {}", user->name, user->id, room->name);
    platformManager->onCompletedInviteFriend = std::move(onCompleted);
    Send(Online::InviteUser{room->id, user->inviteToken}, &Platform::OnInviteFriendCallback);
}

void Platform::OnInviteFriendCallback(const Reply& reply) {
    const bool success = Succeeded(reply, "[Platform] ERROR from InviteFriend: ");
    if (success) Verbose("[Platform] InviteFriend success!");
    onCompletedInviteFriend.CallOnce(success);
}

void Platform::CheckForInviteNotifications() {
    if (platformManager) Send(Online::GetInvites{}, &Platform::OnCheckForInvitesResponse);
}

void Platform::OnCheckForInvitesResponse(const ListReply<Online::Invite>& reply) {
    // An empty list counts as nothing to do, and the test also guards the access to the first
    // element below.
    if (!Succeeded(reply, "[Platform] ERROR receiving CheckForInvites: ") || reply.payload.empty()) return;
    // Announces the first invite of the list as not yet accepted, then marks it as read. Further
    // invites in the same reply are left untouched.
    OnReceivedInvite.Raise(std::to_string(reply.payload[0].roomId), false);
    MarkInviteAsRead(reply.payload[0].id);
}

void Platform::QueryInvites(ListCompletion<Online::Invite> onCompleted) {
    if (!platformManager) return onCompleted(false, {});
    platformManager->onCompletedQueryInvites = std::move(onCompleted);
    Send(Online::GetInvites{}, &Platform::OnQueryInvitesResponse);
}

void Platform::OnQueryInvitesResponse(const ListReply<Online::Invite>& reply) {
    onCompletedQueryInvites.CallOnce(Succeeded(reply, "[Platform] ERROR receiving QueryInvites: "), reply.payload);
}

void Platform::MarkInviteAsRead(uint64_t notificationId) {
    // Zero stands for no notification and is ignored. The message goes out without a handler, so
    // its outcome is not looked at here.
    if (notificationId != 0) Online::Send(Online::MarkInviteRead{notificationId});
}

void Platform::OnReceivedRoomInviteCallback(const Online::Message<Online::InviteNotification>& message) {
    const auto& [roomId, accepted] = message.payload;
    currentInviteRoomId = roomId;
    if (message.IsError()) return;
    if (verboseLogging) Log::Error("[Platform] Received invite notification");
    acceptedLaunchInvite = accepted;
    // A room id already held is not replaced by a later acceptance; the event below is raised for
    // both.
    if (accepted && acceptedLaunchInviteRoomID.empty()) {
        Log::Info("[Platform] Received an InviteAccepted notification for: {}", roomId);
        acceptedLaunchInviteRoomID = roomId;
    }
    OnReceivedInvite.Raise(roomId, accepted);
}

Online::InviteNotification Platform::CheckForAcceptedLaunchInvite() {
    if (!platformManager) return {};
    return {platformManager->acceptedLaunchInviteRoomID, platformManager->acceptedLaunchInvite};
}

// With a room id from an invite, the result is that of JoinRoom, which takes over the completion.
// Without one, any completion left from an earlier join is cleared, the caller's own gets false,
// and the method returns true.
bool Platform::CheckForGameLaunchingInvite(Completion onCompleted) {
    if (platformManager) {
        if (!platformManager->currentInviteRoomId.empty())
            return JoinRoom(platformManager->currentInviteRoomId, std::move(onCompleted));
        platformManager->onCompletedJoinRoom = nullptr;
    }
    onCompleted(false);
    return true;
}

std::string& Platform::LaunchDetailsDeeplinkMessage() {
    // Read once, on the first call, and kept for the life of the program. Links that arrive later
    // come through InternalOnRichPresenceLaunchIntentChanged, which asks for the launch details
    // afresh.
    static std::string message = Online::GetLaunchDetails().deeplinkMessage;
    return message;
}

void Platform::InitRichPresence() {
    if (IsRichPresenceInitialized) return;
    // Returns before the flag is set, so that a later call can try again.
    if (!Online::IsInitialized()) return Log::Error("[Platform] InitRichPresence: Core not initialized");
    // Set before the event is raised: a handler that sets the presence at once is let through, and
    // one that calls InitRichPresence again returns straight away.
    IsRichPresenceInitialized = true;
    // The copy keeps the raised text steady even if a handler assigns to the string behind the
    // returned reference.
    if (const std::string link = LaunchDetailsDeeplinkMessage(); !link.empty())
        OnRichPresenceLaunchIntentChanged.Raise(link);
    Online::OnLaunchIntentChanged.Subscribe(InternalOnRichPresenceLaunchIntentChanged);
}

void Platform::InternalOnRichPresenceLaunchIntentChanged(const Reply& message) {
    if (!Succeeded(message, "[Platform] InternalOnRichPresenceLaunchIntentChanged: message error - ")) return;
    const Online::LaunchDetails details = Online::GetLaunchDetails();
    // The reply serves to report errors; the link itself is taken from the launch details, and
    // launches of other types raise nothing.
    if (details.type == Online::LaunchType::Deeplink) OnRichPresenceLaunchIntentChanged.Raise(details.deeplinkMessage);
}

void Platform::SetRichPresence(const std::string& apiName, const std::string& deeplinkOverride, bool joinable) {
    if (!IsRichPresenceInitialized) return Log::Error("[Platform] SetRichPresence: Rich presence not initialized");
    if (apiName.empty()) return Log::Error("[Platform] SetRichPresence: apiName is invalid");
    if (!Online::Send(Online::SetPresence{apiName, deeplinkOverride, joinable},
                      Online::Handler<Online::Done>::Unowned(OnSetRichPresenceComplete))) {
        Log::Error("[Platform] SetRichPresence: request is null");
    }
}

void Platform::OnSetRichPresenceComplete(const Reply& reply) {
    // Called for its error message; nothing waits for the result.
    Succeeded(reply, "[Platform] OnSetRichPresenceComplete: message error - ");
}

void Platform::ClearRichPresence() {
    if (!IsRichPresenceInitialized) return Log::Error("[Platform] ClearRichPresence: Rich presence not initialized");
    // Clearing sends the same message as setting, with its fields left at their defaults.
    if (!Online::Send(Online::SetPresence{}, Online::Handler<Online::Done>::Unowned(OnClearRichPresenceComplete))) {
        Log::Error("[Platform] ClearRichPresence: request is null");
    }
}

void Platform::OnClearRichPresenceComplete(const Reply& reply) {
    Succeeded(reply, "[Platform] OnClearRichPresenceComplete: message error - ");
}

}  // namespace qh
