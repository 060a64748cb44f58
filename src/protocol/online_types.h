#pragma once

#include <map>
#include <vector>

#include "protocol/handshake.h"

/// The records of the online services.
namespace qh::protocol::online {

using Id = uint64_t;
using DataStore = std::map<std::string, std::string>;

enum class PresenceStatus { Unknown, Online, Offline };

struct User {
    UserId id = 0;
    std::string name;
    std::string inviteToken;  ///< empty unless the user can be invited into the asker's room
    PresenceStatus presenceStatus = PresenceStatus::Unknown;
    std::string presence;      ///< where the user is, in words
    std::string presenceLink;  ///< the launch link that leads there; empty when the user cannot be joined
    std::string smallImageUrl;
    auto Fields() { return std::tie(id, name, inviteToken, presenceStatus, presence, presenceLink, smallImageUrl); }
};

enum class JoinPolicy { Everyone = 1, FriendsOfMembers = 2, InvitedUsers = 4 };
enum class Joinability { Unknown, AreIn, CanJoin, IsFull, IsLocked, PolicyPrevents };
enum class RoomType { Matchmaking, Private };

/// A user whom matchmaking seated in a room, with the data of the search that brought them.
struct MatchedUser {
    User user;
    std::map<std::string, int32_t> data;
    auto Fields() { return std::tie(user, data); }
};

/// A group of users. They play in a room of the relay, which the game names after this one's id.
struct Room {
    Id id = 0;
    Id applicationId = 0;
    std::string name;
    std::string description;
    uint32_t maxUsers = 0;
    std::optional<User> owner;
    std::vector<User> users;
    DataStore dataStore;
    JoinPolicy joinPolicy = JoinPolicy::Everyone;
    Joinability joinability = Joinability::Unknown;  ///< for the user who was sent this record
    RoomType type = RoomType::Private;
    std::vector<MatchedUser> matchedUsers;  ///< in the order in which they were seated
    auto Fields() {
        return std::tie(id, applicationId, name, description, maxUsers, owner, users, dataStore, joinPolicy,
                        joinability, type, matchedUsers);
    }
};

/// What a user or a room looks for in a pool.
struct Criteria {
    std::string query;  ///< names the rule by which two sets of data match
    std::map<std::string, int32_t> data;
    auto Fields() { return std::tie(query, data); }
};

struct Invite {
    Id id = 0;
    Id roomId = 0;
    int64_t sentTime = 0;  ///< seconds since 1970
    auto Fields() { return std::tie(id, roomId, sentTime); }
};

struct Party {
    Id id = 0;  ///< 0 outside a party
    std::vector<User> users;
    std::optional<User> leader;
    auto Fields() { return std::tie(id, users, leader); }
};

enum class PartyAction { Unknown, Join, Leave, Invite, Uninvite };

struct PartyUpdate {
    PartyAction action = PartyAction::Unknown;
    Id partyId = 0;
    UserId senderId = 0;
    UserId userId = 0;
    auto Fields() { return std::tie(action, partyId, senderId, userId); }
};

/// `Unknown` loads where stored content names it, and filters nothing.
enum class LeaderboardFilter { None, Friends, Unknown };
/// For a viewer without a score, `CenteredOnViewer` gives no entries. `Unknown` loads where stored content names it,
/// and starts as `CenteredOnViewerOrTop` does.
enum class LeaderboardStart { Top, CenteredOnViewer, CenteredOnViewerOrTop, Unknown };

struct LeaderboardEntry {
    int32_t rank = 0;  ///< from 1
    User user;
    int64_t score = 0;
    auto Fields() { return std::tie(rank, user, score); }
};

enum class AchievementType { Unknown, Simple, Bitfield, Count };

struct AchievementDefinition {
    std::string name;
    AchievementType type = AchievementType::Simple;
    int64_t target = 1;  ///< the count, or the number of set bits, that unlocks it
    uint32_t bitfieldLength = 0;
    auto Fields() { return std::tie(name, type, target, bitfieldLength); }
};

struct AchievementProgress {
    std::string name;
    bool unlocked = false;
    int64_t count = 0;  ///< of a bit field, the number of set bits
    std::string bitfield;
    auto Fields() { return std::tie(name, unlocked, count, bitfield); }
};

}  // namespace qh::protocol::online
