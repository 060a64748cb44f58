/*
 * Answers for who a user is, who their friends are and which party they are in. Users and friend
 * requests go through the database, while sessions and parties live in memory. SignIn makes the
 * session on which presence and party requests depend: they fetch it with at(), which throws for a
 * user who is not signed in. A session's partyWord and a party's members mirror each other, so
 * joining and leaving must change both.
 */
#include "server/online/directory.h"

#include <fmt/format.h>

#include <utility>
#include "engine/base/text/text.h"
#include "server/online/refusal.h"

namespace qh::server {

using namespace online;

namespace {

// The name follows from the id alone, so it needs no storage. User 25 gives 25 % 11 = 3, 25 % 13 =
// 12 and 25 % 100 = 25, hence SwiftEtta25. As 11, 13 and 100 share no factor, names repeat only
// after 14,300 ids; changing either list renames users.
std::string NameOf(UserId user) {
    constexpr std::array kEpithets{"Dusty", "Lucky", "Grim", "Swift", "Rusty", "Wild",
                                   "Sly",   "Pale",  "Iron", "Lone",  "Mad"};
    constexpr std::array kNames{"Kate", "Jack", "Belle", "Amos", "Pearl", "Cole", "Ada",
                                "Eli",  "Ruby", "Silas", "June", "Boone", "Etta"};
    return fmt::format("{}{}{:02}", kEpithets[user % kEpithets.size()], kNames[user % kNames.size()], user % 100);
}

}  // namespace

Directory::Directory(const Catalog& catalog, Database& database) : catalog(catalog), database(database) {
    database.Run("CREATE TABLE IF NOT EXISTS users (id INTEGER PRIMARY KEY, seen INTEGER NOT NULL)");
    database.Run("CREATE INDEX IF NOT EXISTS users_by_seen ON users (seen DESC)");
    // A row is one user's request to be another's friend; a pair of rows is a friendship. A store from before
    // friends were kept gains the empty table, and its users no friends.
    database.Run(
        "CREATE TABLE IF NOT EXISTS friends (user INTEGER NOT NULL, other INTEGER NOT NULL, PRIMARY KEY (user, "
        "other))");
}

void Directory::SignIn(Client& client) {
    // REPLACE serves a new user and a returning one alike: the latter's row just gets a new time.
    database.Run("REPLACE INTO users VALUES (?, unixepoch())", {int64_t(client.User())});
    sessions[client.User()] = {&client};
}

void Directory::SignOut(UserId user) {
    // Leaving the party comes first, because it needs the session that the next line erases.
    Handle(user, LeaveParty{});
    sessions.erase(user);
}

Client* Directory::ClientOf(UserId user) const {
    const auto found = sessions.find(user);
    return found == sessions.end() ? nullptr : found->second.client;
}

std::vector<UserId> Directory::OnlineUsers() const {
    std::vector<UserId> users;
    users.reserve(sessions.size());
    for (const auto& [user, session] : sessions) users.push_back(user);
    return users;
}

void Directory::Notify(UserId user, const Notice& notice) const {
    if (Client* client = ClientOf(user)) client->Send(protocol::Encode(notice));
}

User Directory::Describe(UserId id) const {
    User user{.id = id, .name = NameOf(id), .presenceStatus = PresenceStatus::Offline};
    user.smallImageUrl = ReplaceAll(catalog.pictureAddress, "{id}", std::to_string(id));
    if (const auto session = sessions.find(id); session != sessions.end()) {
        user.presenceStatus = PresenceStatus::Online;
        user.presence = session->second.presence;
        user.presenceLink = session->second.link;
    }
    return user;
}

bool Directory::AreFriends(UserId user, UserId other) const {
    return !database
                .Run(
                    "SELECT 1 FROM friends AS asked JOIN friends AS answered ON answered.user = asked.other AND "
                    "answered.other = asked.user WHERE asked.user = ? AND asked.other = ?",
                    {int64_t(user), int64_t(other)})
                .empty();
}

std::vector<User> Directory::Handle(UserId user, const GetFriends&) const {
    std::vector<User> friends;
    // The LEFT JOIN keeps a friend who has no row in users; their null time sorts last under DESC.
    for (const auto& row : database.Run(
             "SELECT asked.other FROM friends AS asked "
             "JOIN friends AS answered ON answered.user = asked.other AND answered.other = asked.user "
             "LEFT JOIN users ON users.id = asked.other WHERE asked.user = ? ORDER BY users.seen DESC, asked.other",
             {int64_t(user)})) {
        friends.push_back(Describe(row[0]));
    }
    // Stable, so that both halves keep the query's order. The list is cut only afterwards, so that
    // offline friends are dropped before online ones.
    std::ranges::stable_partition(friends,
                                  [](const User& one) { return one.presenceStatus == PresenceStatus::Online; });
    if (friends.size() > quota::kListedItems) friends.resize(quota::kListedItems);
    return friends;
}

Done Directory::Handle(UserId user, const AddFriend& request) {
    Require(request.user != user && request.user != 0, "a user cannot befriend that one");
    // Requests that nobody has answered count too, since each is a row of the asking user.
    const auto asked = database.Run("SELECT count(*) FROM friends WHERE user = ?", {int64_t(user)});
    Require(asked[0][0] < int64_t(quota::kFriendsPerUser), "the user has too many friends");
    // The primary key allows one row per pair, so asking again changes nothing.
    database.Run("INSERT OR IGNORE INTO friends VALUES (?, ?)", {int64_t(user), int64_t(request.user)});
    return {};
}

Done Directory::Handle(UserId user, const RemoveFriend& request) {
    // Both directions go. If the other user's row stayed, a new request from this one would
    // restore the friendship without their consent.
    database.Run("DELETE FROM friends WHERE (user = ?1 AND other = ?2) OR (user = ?2 AND other = ?1)",
                 {int64_t(user), int64_t(request.user)});
    return {};
}

Done Directory::Handle(UserId user, const SetPresence& request) {
    Require(request.link.size() <= quota::kLinkLength, "the link is too long");
    // Friends read the operator's words for a place, never the client's.
    const auto place = std::ranges::find_if(
        catalog.destinations, [&](const auto& entry) { return request.destination.ends_with(entry.first); });
    Session& session = sessions.at(user);
    // The first entry whose key ends the destination decides, in catalog order.
    session.presence = place == catalog.destinations.end() ? "" : place->second;
    session.link = request.joinable ? request.link : "";
    return {};
}

online::Party Directory::Handle(UserId user, const GetParty&) const {
    const auto found = parties.find(sessions.at(user).partyWord);
    if (found == parties.end()) return {};
    online::Party party{found->second.id};
    for (const UserId member : found->second.members) party.users.push_back(Describe(member));
    // A party in the map has at least one member, as LeaveParty erases it along with its last, so
    // front() exists.
    party.leader = party.users.front();
    return party;
}

Done Directory::Handle(UserId user, const JoinParty& request) {
    Require(!request.word.empty() && request.word.size() <= quota::kNameLength, "that word cannot name a party");
    // Going on would make a lone member leave first, which erases the very party that the
    // reference below points to.
    if (sessions.at(user).partyWord == request.word) return {};
    Party& party = parties[request.word];
    Require(party.members.size() < quota::kUsersPerParty, "the party is full");
    // The old party is left only now, so that a full one costs the user nothing. The reference
    // outlives this call, because erasing one element of a map leaves the others in place.
    Handle(user, LeaveParty{});
    // Zero marks a party that the lookup above has just created.
    if (party.id == 0) party.id = ++lastParty;
    party.members.push_back(user);
    sessions.at(user).partyWord = request.word;
    Announce(party, PartyAction::Join, user);
    return {};
}

Done Directory::Handle(UserId user, const LeaveParty&) {
    const auto found = parties.find(std::exchange(sessions.at(user).partyWord, ""));
    if (found == parties.end()) return {};
    // Announced before the erase, so that the one who leaves hears of it too. If that was the
    // leader, the next oldest member moves to the front and leads.
    Announce(found->second, PartyAction::Leave, user);
    std::erase(found->second.members, user);
    if (found->second.members.empty()) parties.erase(found);
    return {};
}

void Directory::Announce(const Party& party, PartyAction action, UserId user) const {
    for (const UserId member : party.members) Notify(member, PartyUpdate{action, party.id, user, user});
}

}  // namespace qh::server
