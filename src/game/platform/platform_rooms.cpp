/*
 * Creates, joins, locks and leaves online rooms, and keeps currentRoom in step with the replies.
 * An entry point checks its conditions, parks the caller's completion in a member slot and sends a
 * request; the reply handler takes the completion out, updates currentRoom, and then tells
 * listeners and the caller, so both see the new state. With autoJoinNetworkRooms set, entering an
 * online room also joins the networking room named after its id, and resetting the online room
 * leaves it. Failures differ: a refused join keeps the current room, while a failed creation,
 * leave or privacy change drops it.
 */
#include "engine/base/text/format.h"
#include "engine/net/network.h"
#include "game/app/game_versions.h"
#include "game/net/net_manager.h"
#include "game/platform/platform.h"

namespace qh {
namespace {

Online::JoinPolicy PolicyOf(RoomPrivacy privacy) {
    if (privacy == RoomPrivacy::Public) return Online::JoinPolicy::Everyone;
    // Whatever is neither Public nor FriendsOnly ends up as the invite-only policy.
    return privacy == RoomPrivacy::FriendsOnly ? Online::JoinPolicy::FriendsOfMembers
                                               : Online::JoinPolicy::InvitedUsers;
}

std::string DescribeNetworkRoom() {
    const RoomClient& net = Network::Client();
    // Outside a room there is no name or player list to print, so the connection state is the
    // whole text.
    if (!net.InRoom()) return " Connection State: " + EnumName(net.State());
    std::string text =
        fmt::format("  Online: {}\n  State: {}\n  Name: {}\n  Users: {} / {}\n", ToText(!net.IsOffline()),
                    EnumName(net.State()), net.Room().name, net.Players().size(), net.Room().maxPlayers);
    for (int index = 0; const Ref<NetPlayer>& player : net.Players()) {
        text += fmt::format("  {} = {} | {}\n", index++, player->Nickname(), ToText(player->IsMaster()));
    }
    return text;
}

}  // namespace

bool Platform::IsRoomOwner() {
    const RoomPtr room = CurrentRoom();
    // True means that the user is logged in and a current room exists, and callers dereference
    // CurrentRoom() on the strength of it. The login test comes before the use of CurrentUser().
    return IsLoggedIn() && room && room->owner && room->owner->id == CurrentUser()->id;
}

Platform::UserPtr Platform::FindUserInRoom(uint64_t userId) {
    const RoomPtr room = CurrentRoom();
    return room ? FindUser(UserList(room, &room->users), userId) : nullptr;
}

// Replaces the held room with a snapshot from a reply; an empty `room` clears it. Callers pass
// raiseEvent = false when they raise a more specific event themselves.
void Platform::UpdateCurrentRoom(const Online::MaybeRoom& room, std::string_view logText, bool raiseEvent) {
    // A snapshot of the same room with fewer entries is taken for an older one that arrived late:
    // holding 3 entries, an update with 2 is skipped. This rests on a room's store only ever
    // growing. The log and the event below still run, with the room that was kept.
    if (room && currentRoom && room->id == currentRoom->id && room->dataStore.size() < currentRoom->dataStore.size()) {
        Log::Error("[Platform] Skipping out of order room info update");
    } else {
        // A new object is made instead of changing the old one, so a RoomPtr taken earlier keeps
        // showing the state it was taken in.
        currentRoom = room ? std::make_shared<Online::Room>(*room) : nullptr;
    }
    Verbose("{}", logText);
    LogRoomDetails(currentRoom.get());
    if (raiseEvent) OnRoomInfoUpdated.Raise(currentRoom);
}

void Platform::ResetRoomInfo() {
    // Only the networking room of an online room goes with it: a search from the hub keeps the player in the hub's
    // room, among the others, until it has found a match.
    const bool tied = currentRoom != nullptr;
    // Cleared only after `tied` has been read, as the decision to leave the networking room
    // depends on the old value.
    currentRoom = nullptr;
    currentInviteRoomId.clear();
    if (autoJoinNetworkRooms && tied) NetManager::LeaveRoom(false);
}

void Platform::JoinNetworkRoom() {
    // The decimal id serves as the name of the networking room, so members of one online room meet
    // in the same place: room 42 maps to "42".
    if (currentRoom) NetManager::AutoJoinRoom(std::to_string(currentRoom->id), static_cast<int>(currentRoom->maxUsers));
}

// Shared by both creation replies. On failure it resets the room; on success it raises no event,
// leaving that to the caller, which first sends the version.
bool Platform::EnterRoom(const RoomReply& reply, std::string_view errorText, std::string_view successText) {
    if (!Succeeded(reply, errorText) || !reply.payload) {
        ResetRoomInfo();
        return false;
    }
    UpdateCurrentRoom(reply.payload, successText, false);
    if (autoJoinNetworkRooms) JoinNetworkRoom();
    return true;
}

// Common ending for replies that carry changed room data. An error leaves currentRoom as it was,
// while a success without a payload clears it.
void Platform::TakeRoomInfo(const RoomReply& reply, Completion& slot, std::string_view errorText,
                            std::string_view successText) {
    // The slot is emptied before the update, because the update raises an event and a listener may
    // start another request that fills the same slot. Taking it afterwards would complete that new
    // request with this reply.
    const Completion onCompleted = Take(slot);
    const bool success = Succeeded(reply, errorText);
    if (success) UpdateCurrentRoom(reply.payload, successText, true);
    onCompleted(success);
}

void Platform::OnRoomUpdateCallback(const RoomReply& reply) {
    // An error carries no news about the room, so the held one stays.
    if (!Succeeded(reply, "[Platform] Received room update error: ")) return;
    UpdateCurrentRoom(reply.payload, "[Platform] Received room update", true);
}

void Platform::CreateRoom(GameModeType mode, RoomPrivacy privacy, int maxPlayers, Completion onCompleted) {
    if (!platformManager) return onCompleted(false);
    // The old room goes before the pool is looked up, so a failure below still leaves the player
    // without a room.
    platformManager->ResetRoomInfo();
    const auto pool = PoolFor({mode});
    if (!pool) return onCompleted(false);
    platformManager->StartCreating(*pool, privacy, maxPlayers, VersionCriteria(), std::move(onCompleted));
}

void Platform::CreateRoom2(const GameModes& modes, RoomPrivacy privacy, int maxPlayers, Completion onCompleted) {
    if (!platformManager || modes.empty()) return onCompleted(false);
    platformManager->ResetRoomInfo();
    const auto pool = PoolFor(modes);
    if (!pool) return onCompleted(false);
    // StartCreating uses the criteria only for a public room, so the others get an empty set and
    // GetBitsForGameModes does not run for them.
    const Online::Criteria criteria = privacy == RoomPrivacy::Public ? CriteriaFor(modes) : Online::Criteria{};
    platformManager->StartCreating(*pool, privacy, maxPlayers, criteria, std::move(onCompleted));
}

void Platform::StartCreating(const MatchmakingPool& pool, RoomPrivacy privacy, int maxPlayers,
                             Online::Criteria criteria, Completion onCompleted) {
    onCompletedCreateRoom = std::move(onCompleted);
    // The pool's limit caps the request: with a pool limit of 8, asking for 12 gives 8 and asking
    // for 4 gives 4.
    const auto maxUsers = static_cast<uint32_t>(std::min(pool.maxPlayers, maxPlayers));
    // A public room is created and enqueued in one request, with pool and criteria; the other
    // kinds are never enqueued and carry a join policy instead. Both reply handlers take their
    // completion from onCompletedCreateRoom.
    if (privacy == RoomPrivacy::Public) {
        Send(Online::CreateAndEnqueueRoom{appIDValue, pool.name, std::move(criteria), maxUsers},
             &Platform::OnCreateRoomResponse);
    } else {
        Send(Online::CreatePrivateRoom{appIDValue, PolicyOf(privacy), maxUsers},
             &Platform::OnCreateAndJoinPrivateRoomResponse);
    }
}

void Platform::OnCreateRoomResponse(const RoomReply& reply) {
    const Completion onCompleted = Take(onCompletedCreateRoom);
    if (!EnterRoom(reply, "[Platform] ERROR creating matchmaking room: ", "[Platform] Received OnCreateRoom success")) {
        return onCompleted(false);
    }
    // Sent before the event is raised, so the version request precedes any write that a listener
    // starts.
    WriteRoomVersion();
    OnRoomCreatedOrJoined.Raise(currentRoom);
    onCompleted(true);
}

// A private room names its build too: without it, every friend's card and invite would take it for another version's.
void Platform::OnCreateAndJoinPrivateRoomResponse(const RoomReply& reply) {
    const Completion onCompleted = Take(onCompletedCreateRoom);
    const bool success = EnterRoom(reply, "[Platform] ERROR creating and joining private room: ",
                                   "[Platform] Successfully created and joined private room");
    if (success) {
        WriteRoomVersion();
        OnRoomCreatedOrJoined.Raise(currentRoom);
    }
    onCompleted(success);
}

void Platform::WriteRoomVersion() {
    if (!IsRoomOwner()) return;
    // Kept out of the slot's way: this reply must not complete a write that a listener starts.
    const auto onWritten = [this](const RoomReply& written) {
        // Example: a listener of OnRoomCreatedOrJoined calls SetCurrentRoomInfo, and its
        // completion is in the slot when the version reply arrives. It is lifted out here, the
        // reply is handled with an empty slot, and it then goes back to wait for its own reply.
        const Completion waiting = Take(onCompletedUpdateRoomInfo);
        OnRoomInfoUpdateResponse(written);
        // The update may have led a listener to store a newer completion; the slot is refilled
        // only if it is still empty, so that one is not overwritten.
        if (!onCompletedUpdateRoomInfo) onCompletedUpdateRoomInfo = waiting;
    };
    Online::Send(Online::UpdateDataStore{currentRoom->id, {{"gameversion", GameVersions::GetBuildNumber()}}},
                 {this, onWritten});
}

// The result says only whether the text is a numeric id, not whether the join worked. For text
// such as "abc" it returns false and never calls the completion, so the caller has to handle that
// case itself.
bool Platform::JoinRoom(std::string_view roomId, Completion onCompleted) {
    const auto id = ParseUInt64(roomId);
    if (id) JoinRoom(*id, std::move(onCompleted));
    return id.has_value();
}

void Platform::JoinRoom(uint64_t roomId, Completion onCompleted) {
    if (!platformManager) return onCompleted(false);
    Verbose("[Platform] Joining room id: {}", roomId);
    // The current room is left alone until the reply, as the join may yet be refused.
    platformManager->onCompletedJoinRoom = std::move(onCompleted);
    Send(Online::JoinRoom{roomId}, &Platform::OnJoinRoomCallback);
}

// A refused join leaves the user where the server keeps them: in the room that they were in, and so in its networking
// room, or in the hub's; forgetting that room, and leaving the networking room, would throw them out of both.
void Platform::OnJoinRoomCallback(const RoomReply& reply) {
    const Completion onCompleted = Take(onCompletedJoinRoom);
    if (!Succeeded(reply, "[Platform] Received join room error: ") || !reply.payload) {
        // Kept for JoinFailureText. A reply with neither an error nor a room gets a text of its
        // own, so the reason is not left blank.
        lastJoinRoomError = reply.IsError() ? reply.error : "there is no such room";
        return onCompleted(false);
    }
    lastJoinRoomError.clear();
    // Raises no info event, since OnRoomCreatedOrJoined follows once the networking room has been
    // requested.
    UpdateCurrentRoom(reply.payload, "[Platform] Joined room...", false);
    if (autoJoinNetworkRooms) JoinNetworkRoom();
    OnRoomCreatedOrJoined.Raise(currentRoom);
    onCompleted(true);
}

std::string Platform::JoinFailureText() {
    std::string reason = lastJoinRoomError.empty() ? "the online services could not be reached" : lastJoinRoomError;
    // The fallback above guarantees a first character. The cast is needed because toupper is
    // undefined for negative char values. "there is no such room" becomes "There is no such room"
    // in the message.
    reason[0] = char(std::toupper(static_cast<unsigned char>(reason[0])));
    return "Could not join that game.\n\n" + reason + ".";
}

void Platform::LeaveRoom(Completion onCompleted) {
    if (!platformManager) return onCompleted(false);
    if (!CurrentRoom()) {
        if (VerboseLogging()) Log::Warning("[Platform] Can not LeaveRoom.  CurrentRoom is null");
        // Having no room is already the wanted outcome, so it counts as success.
        return onCompleted(true);
    }
    platformManager->onCompletedLeaveRoom = std::move(onCompleted);
    Send(Online::LeaveRoom{CurrentRoom()->id}, &Platform::OnLeaveRoomResponse);
}

void Platform::OnLeaveRoomResponse(const RoomReply& reply) {
    const Completion onCompleted = Take(onCompletedLeaveRoom);
    // Runs before the reply is checked, so the room is forgotten even when the server reports an
    // error; the completion then gets false with no current room.
    ResetRoomInfo();
    const bool success = Succeeded(reply, "[Platform] ERROR leaving room/game: ");
    if (success) {
        Verbose("[Platform] Successfully left room/game");
        LogRoomDetails(reply.payload ? &*reply.payload : nullptr);
    }
    onCompleted(success);
    // Raised after the completion and on failure too, in line with the unconditional reset above.
    OnRoomLeft.Raise();
}

void Platform::SetRoomLockStatus(bool locked, Completion onCompleted) {
    ChangeLock(locked, false, std::move(onCompleted));
}

// Differs from SetRoomLockStatus only when unlocking: it also puts the room back into matchmaking.
void Platform::SetRoomLockStatus2(bool locked, Completion onCompleted) {
    ChangeLock(locked, true, std::move(onCompleted));
}

// Locking takes two requests, cancelling matchmaking and then, from OnLockRoomResponse, setting
// the lock. Unlocking sends the optional enqueue and the unlock without waiting in between. Rooms
// that are not of the matchmaking type, and members who do not own the room, get true without any
// request to the online service.
void Platform::ChangeLock(bool locked, bool reEnqueue, Completion onCompleted) {
    const RoomPtr room = CurrentRoom();
    if (!room && VerboseLogging()) Log::Warning("[Platform] Can not change room lock status.  CurrentRoom is null");
    if (!room || room->type != Online::RoomType::Matchmaking) return onCompleted(true);

    // The networking room has its own master client, who need not be the online owner, so its open
    // flag is changed before and apart from the ownership check.
    if (RoomClient& net = Network::Client(); net.InRoom() && net.IsMasterClient()) net.SetRoomOpen(!locked);
    if (!IsRoomOwner()) return onCompleted(true);

    Verbose("[Platform] SetRoomLockStatus - locked = {}", ToText(locked));
    platformManager->onCompletedLockRoomCancel = std::move(onCompleted);
    if (locked) return Send(Online::CancelMatchmaking{}, &Platform::OnLockRoomResponse);
    if (reEnqueue) {
        GameModeType mode = GetRoomGameMode(room.get());
        // Undefined has no row in kMatchedModes and would give a mask of 0; Shootout gives 1.
        if (mode == GameModeType::Undefined) mode = GameModeType::Shootout;
        Log::Info("[Platform] Unlocked room for {} gamemode", EnumName(mode));
        // Sent without a handler, so the completion depends on the unlock request alone.
        Online::Send(Online::EnqueueRoom{room->id, CriteriaFor({mode})});
    }
    Send(Online::SetRoomLocked{room->id, false}, &Platform::OnMembershipUpdateResponse);
}

void Platform::OnLockRoomResponse(const Reply& reply) {
    // The room may have been left while the cancel was under way, so it is checked again before
    // its id is read.
    if (!Succeeded(reply, "[Platform] ERROR cancelling for SetRoomLockStatus: ") || !currentRoom) {
        return onCompletedLockRoomCancel.CallOnce(false);
    }
    Verbose("[Platform] SetRoomLockStatus | matchmaking cancelled successfully");
    Send(Online::SetRoomLocked{currentRoom->id, true}, &Platform::OnMembershipUpdateResponse);
}

// Ends both the lock and the unlock, as each finishes with a SetRoomLocked request and shares the
// one completion slot.
void Platform::OnMembershipUpdateResponse(const RoomReply& reply) {
    TakeRoomInfo(reply, onCompletedLockRoomCancel,
                 "[Platform] Received room info update error (2): ", "[Platform] membership info updated successfully");
}

void Platform::SetRoomPrivacyMode(RoomPrivacy privacy, Completion onCompleted) {
    if (!IsRoomOwner()) {
        Log::Error("[Platform] SetRoomPrivacyMode called when not room owner or current room is empty");
        return onCompleted(false);
    }
    // Needed because PolicyOf would quietly turn an unknown value into the invite-only policy.
    if (!IsEnumMember(privacy)) {
        Log::Error("[Platform] Unhandled privacy mode: {}", EnumName(privacy));
        return onCompleted(false);
    }
    platformManager->onCompletedUpdateRoomPrivacy = std::move(onCompleted);
    Send(Online::SetJoinPolicy{CurrentRoom()->id, PolicyOf(privacy)}, &Platform::OnUpdateRoomPrivacyAndLockResponse);
}

void Platform::OnUpdateRoomPrivacyAndLockResponse(const RoomReply& reply) {
    const Completion onCompleted = Take(onCompletedUpdateRoomPrivacy);
    if (reply.IsError()) {
        // An error here drops the room instead of keeping the old settings, and with
        // autoJoinNetworkRooms set the networking room is left as well.
        ResetRoomInfo();
    } else {
        UpdateCurrentRoom(reply.payload, "[Platform] Successfully updated room privacy/lock status", false);
        OnRoomPrivacyUpdated.Raise(currentRoom);
    }
    onCompleted(!reply.IsError());
}

void Platform::GetUsersCurrentRoom(const Online::User& user, const RoomHandler& handler) {
    // If the request cannot be sent, the handler is called right away with an error reply, so the
    // caller still hears back.
    if (!Online::Send(Online::GetRoomOfUser{user.id}, handler)) handler({"Core not initialized"});
}

// As with JoinRoom, false means that the text is not a numeric id, and the handler is then never
// called.
bool Platform::GetJoinableRoomInfo(std::string_view roomId, const RoomHandler& handler) {
    const auto id = ParseUInt64(roomId);
    if (id) GetJoinableRoomInfo(*id, handler);
    return id.has_value();
}

void Platform::GetJoinableRoomInfo(uint64_t roomId, const RoomHandler& handler) {
    if (!Online::Send(Online::GetRoom{roomId}, handler)) handler({"Core not initialized"});
}

void Platform::LogRoomDetails(const Online::Room* room) {
    if (VerboseLogging()) Log::Info("{}", room ? GetRoomInfo(*room) : "   Room ID: N/A");
}

std::string Platform::GetRoomInfo(const Online::Room& room) {
    std::string text =
        fmt::format("  Room ID: {}\n  AppID: {}\n  Description: {}\n", room.id, room.applicationId, room.description);
    text += fmt::format("  Users: {} / {}\n", room.users.size(), room.maxUsers);
    text += fmt::format("  Room Owner: {}\n",
                        room.owner ? fmt::format("{} / {}", room.owner->name, room.owner->id) : "N/A");
    text += fmt::format("  Join Policy: {}\n  Joinability: {}\n  Room Type: {}\n", EnumName(room.joinPolicy),
                        EnumName(room.joinability), EnumName(room.type));
    text += "  Room Info:\n";
    for (const auto& [key, value] : room.dataStore) text += fmt::format("    {} = {}\n", key, value);
    if (room.dataStore.empty()) text += "    None";
    text += "\n<b>Current Users</b>\n";
    for (int index = 0; const Online::User& user : room.users)
        text += fmt::format("  {} = {} / {}\n", index++, user.name, user.id);
    if (room.users.empty()) text += "  None";
    // The last section describes the networking room that this client is in, whichever online room
    // was passed.
    return text + "\n<b>Network Room</b>\n" + DescribeNetworkRoom();
}

}  // namespace qh
