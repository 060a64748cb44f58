#pragma once

#include "protocol/online_messages.h"
#include "server/client.h"
#include "server/online/catalog.h"
#include "server/online/database.h"

namespace qh::server {

using protocol::UserId;

/// Who has ever signed in, who is whose friend, who is online, where they are and in which party.
class Directory {
public:
    Directory(const Catalog& catalog, Database& database);

    /// The user must not be online.
    void SignIn(Client& client);
    void SignOut(UserId user);
    /// Null for a user who is offline.
    Client* ClientOf(UserId user) const;
    std::vector<UserId> OnlineUsers() const;
    void Notify(UserId user, const online::Notice& notice) const;
    online::User Describe(UserId user) const;
    /// Each has asked for the other, and neither has since ended it.
    bool AreFriends(UserId user, UserId other) const;

    online::User Handle(UserId user, const online::GetLoggedInUser&) const { return Describe(user); }
    std::vector<online::User> Handle(UserId user, const online::GetFriends&) const;
    online::Done Handle(UserId user, const online::AddFriend& request);
    online::Done Handle(UserId user, const online::RemoveFriend& request);
    online::Done Handle(UserId user, const online::SetPresence& request);
    online::Party Handle(UserId user, const online::GetParty&) const;
    online::Done Handle(UserId user, const online::JoinParty& request);
    online::Done Handle(UserId user, const online::LeaveParty&);

private:
    struct Session {
        Client* client = nullptr;
        std::string presence;
        std::string link;
        std::string partyWord;
    };
    struct Party {
        online::Id id = 0;
        std::vector<UserId> members;  ///< the first leads
    };

    void Announce(const Party& party, online::PartyAction action, UserId user) const;

    const Catalog& catalog;
    Database& database;
    std::map<UserId, Session> sessions;
    std::map<std::string, Party> parties;  ///< by word
    online::Id lastParty = 0;
};

}  // namespace qh::server
