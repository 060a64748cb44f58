#pragma once

#include "protocol/online_types.h"
#include "protocol/wire.h"

/// What the online connection carries. Every request is answered once, with an error or with its `Result`.
/// None names its sender: that is always the user who signed the connection's challenge.
namespace qh::protocol::online {

struct Done {};
using MaybeRoom = std::optional<Room>;

struct GetLoggedInUser {
    using Result = User;
};

/// The asker's friends, those online first.
struct GetFriends {
    using Result = std::vector<User>;
};

/// Friends who are online and not in the asker's room.
struct GetInvitableUsers {
    using Result = std::vector<User>;
};

/// An empty destination clears the presence.
struct SetPresence {
    using Result = Done;
    std::string destination;
    std::string link;
    bool joinable = false;
    auto Fields() { return std::tie(destination, link, joinable); }
};

struct GetParty {
    using Result = Party;
};

/// Asks to be the user's friend. Two users are friends once each has asked for the other.
struct AddFriend {
    using Result = Done;
    UserId user = 0;
    auto Fields() { return std::tie(user); }
};

/// Ends the friendship for both, or withdraws the request.
struct RemoveFriend {
    using Result = Done;
    UserId user = 0;
    auto Fields() { return std::tie(user); }
};

/// Those who give the same word are one party.
struct JoinParty {
    using Result = Done;
    std::string word;
    auto Fields() { return std::tie(word); }
};

struct LeaveParty {
    using Result = Done;
};

struct GetRoom {
    using Result = MaybeRoom;
    Id room = 0;
    auto Fields() { return std::tie(room); }
};

/// Gives no room, and no error, for a user who is in none, or who is neither the asker nor a friend of the asker.
struct GetRoomOfUser {
    using Result = MaybeRoom;
    UserId user = 0;
    auto Fields() { return std::tie(user); }
};

struct CreatePrivateRoom {
    using Result = MaybeRoom;
    Id application = 0;
    JoinPolicy policy = JoinPolicy::InvitedUsers;
    uint32_t maxUsers = 0;
    bool subscribe = false;
    auto Fields() { return std::tie(application, policy, maxUsers, subscribe); }
};

struct CreateAndEnqueueRoom {
    using Result = MaybeRoom;
    Id application = 0;
    std::string pool;
    Criteria criteria;
    uint32_t maxUsers = 0;
    auto Fields() { return std::tie(application, pool, criteria, maxUsers); }
};

/// A user is in one room at a time. Only members who subscribe hear of its changes.
struct JoinRoom {
    using Result = MaybeRoom;
    Id room = 0;
    bool subscribe = true;
    auto Fields() { return std::tie(room, subscribe); }
};

struct LeaveRoom {
    using Result = MaybeRoom;
    Id room = 0;
    auto Fields() { return std::tie(room); }
};

/// Adds or replaces these entries, and keeps the others.
struct UpdateDataStore {
    using Result = MaybeRoom;
    Id room = 0;
    DataStore entries;
    auto Fields() { return std::tie(room, entries); }
};

struct SetRoomLocked {
    using Result = MaybeRoom;
    Id room = 0;
    bool locked = false;
    auto Fields() { return std::tie(room, locked); }
};

struct SetJoinPolicy {
    using Result = MaybeRoom;
    Id room = 0;
    JoinPolicy policy = JoinPolicy::Everyone;
    auto Fields() { return std::tie(room, policy); }
};

/// MatchFound follows once there is a room to join.
struct Enqueue {
    using Result = Done;
    Id application = 0;
    std::string pool;
    Criteria criteria;
    auto Fields() { return std::tie(application, pool, criteria); }
};

struct EnqueueRoom {
    using Result = Done;
    Id room = 0;
    Criteria criteria;
    auto Fields() { return std::tie(room, criteria); }
};

/// Takes the user out of the queue, and the room that they own.
struct CancelMatchmaking {
    using Result = Done;
};

struct InviteUser {
    using Result = Done;
    Id room = 0;
    std::string inviteToken;
    auto Fields() { return std::tie(room, inviteToken); }
};

/// Those not yet read, oldest first.
struct GetInvites {
    using Result = std::vector<Invite>;
};

struct MarkInviteRead {
    using Result = Done;
    Id invite = 0;
    auto Fields() { return std::tie(invite); }
};

/// Counts only if it beats the sender's best. Sent at the end of every round, so it asks for no memory: the name
/// points at the sender's text until the request is sent, and into the packet once it has arrived.
struct WriteScore {
    using Result = Done;
    std::string_view leaderboard;
    int64_t score = 0;
    auto Fields() { return std::tie(leaderboard, score); }
};

struct GetScores {
    using Result = std::vector<LeaderboardEntry>;
    std::string leaderboard;
    int32_t count = 0;
    LeaderboardFilter filter = LeaderboardFilter::None;
    LeaderboardStart start = LeaderboardStart::Top;
    auto Fields() { return std::tie(leaderboard, count, filter, start); }
};

struct GetScoresAfterRank {
    using Result = std::vector<LeaderboardEntry>;
    std::string leaderboard;
    int32_t count = 0;
    int32_t rank = 0;
    auto Fields() { return std::tie(leaderboard, count, rank); }
};

struct UnlockAchievement {
    using Result = Done;
    std::string name;
    auto Fields() { return std::tie(name); }
};

struct AddAchievementCount {
    using Result = Done;
    std::string name;
    int64_t count = 0;
    auto Fields() { return std::tie(name, count); }
};

/// `fields` is a binary number, whose bits are added to those already set.
struct AddAchievementFields {
    using Result = Done;
    std::string name;
    std::string fields;
    auto Fields() { return std::tie(name, fields); }
};

struct GetAchievementDefinitions {
    using Result = std::vector<AchievementDefinition>;
    std::vector<std::string> names;
    auto Fields() { return std::tie(names); }
};

struct GetAchievementProgress {
    using Result = std::vector<AchievementProgress>;
    std::vector<std::string> names;
    auto Fields() { return std::tie(names); }
};

// New requests go at the ends of these lists, so that a peer of an earlier build reads every request it knows.
using SocialRequest = std::variant<GetLoggedInUser, GetFriends, GetInvitableUsers, SetPresence, GetParty, JoinParty,
                                   LeaveParty, AddFriend, RemoveFriend>;
using RoomRequest = std::variant<GetRoom, GetRoomOfUser, CreatePrivateRoom, CreateAndEnqueueRoom, JoinRoom, LeaveRoom,
                                 UpdateDataStore, SetRoomLocked, SetJoinPolicy, Enqueue, EnqueueRoom, CancelMatchmaking,
                                 InviteUser, GetInvites, MarkInviteRead>;
using RecordRequest = std::variant<WriteScore, GetScores, GetScoresAfterRank, UnlockAchievement, AddAchievementCount,
                                   AddAchievementFields, GetAchievementDefinitions, GetAchievementProgress>;
using RequestBody = std::variant<SocialRequest, RoomRequest, RecordRequest>;

struct Request {
    uint32_t serial = 0;
    RequestBody body;
    auto Fields() { return std::tie(serial, body); }
};

struct Answer {
    uint32_t serial = 0;
    std::string error;  ///< empty on success
    Bytes result;       ///< encoded
    auto Fields() { return std::tie(serial, error, result); }
};

struct RoomUpdated {
    Room room;
    auto Fields() { return std::tie(room); }
};

/// A seat in this room is held for the user.
struct MatchFound {
    Room room;
    auto Fields() { return std::tie(room); }
};

using Notice = std::variant<Answer, RoomUpdated, MatchFound, Invite, PartyUpdate>;

}  // namespace qh::protocol::online
