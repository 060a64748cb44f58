#pragma once

#include "server/online/directory.h"

namespace qh::server {

/// The online service's rooms, and the ways into them: matchmaking and invites.
class Lobby {
public:
    Lobby(const Catalog& catalog, const Directory& directory);

    void SignOut(UserId user);

    online::MaybeRoom Handle(UserId user, const online::GetRoom& request);
    online::MaybeRoom Handle(UserId user, const online::GetRoomOfUser& request);
    online::MaybeRoom Handle(UserId user, const online::CreatePrivateRoom& request);
    online::MaybeRoom Handle(UserId user, const online::JoinRoom& request);
    online::MaybeRoom Handle(UserId user, const online::LeaveRoom& request);
    online::MaybeRoom Handle(UserId user, const online::UpdateDataStore& request);
    online::MaybeRoom Handle(UserId user, const online::SetRoomLocked& request);
    online::MaybeRoom Handle(UserId user, const online::SetJoinPolicy& request);

    online::MaybeRoom Handle(UserId user, const online::CreateAndEnqueueRoom& request);
    online::Done Handle(UserId user, const online::Enqueue& request);
    online::Done Handle(UserId user, const online::EnqueueRoom& request);
    online::Done Handle(UserId user, const online::CancelMatchmaking&);

    std::vector<online::User> Handle(UserId user, const online::GetInvitableUsers&);
    online::Done Handle(UserId user, const online::InviteUser& request);
    std::vector<online::Invite> Handle(UserId user, const online::GetInvites&);
    online::Done Handle(UserId user, const online::MarkInviteRead& request);

private:
    struct Seat {
        UserId user = 0;
        bool taken = false;  ///< otherwise it is held for a matched user
        bool subscribed = false;
        std::optional<online::Criteria> search;  ///< what a user whom matchmaking seated looked for
    };
    struct Room {
        online::Id id = 0;
        online::Id application = 0;
        uint32_t maxUsers = 0;
        std::string pool;  ///< empty for a private room
        online::JoinPolicy policy = online::JoinPolicy::Everyone;
        bool locked = false;
        std::optional<online::Criteria> criteria;  ///< while it is in the queue
        std::vector<Seat> seats;                   ///< the first is the owner's
        online::DataStore store;
    };
    struct Ticket {
        UserId user = 0;
        online::Enqueue search;
    };
    struct Invitation {
        online::Invite invite;
        bool read = false;
    };

    Room& Open(online::Id application, uint32_t maxUsers);
    Room& Find(online::Id id);
    Room& Owned(UserId user, online::Id id);
    /// A user has at most one seat. Null without one.
    Room* RoomOf(UserId user);
    static Seat* SeatOf(Room& room, UserId user);
    void AddSeat(Room& room, Seat seat);
    /// Gives up the user's seat and place in the queue.
    void Withdraw(UserId user);
    online::Joinability JoinabilityOf(const Room& room, UserId user) const;
    online::Room View(const Room& room, UserId viewer) const;
    /// Tells the other subscribers, and gives the room as `author` sees it.
    online::Room Publish(const Room& room, UserId author) const;

    void Validate(const std::string& pool, const online::Criteria& criteria) const;
    bool Accepts(const online::Criteria& seeker, const online::Criteria& other) const;
    bool Matches(const online::Enqueue& search, online::Id application, const std::string& pool,
                 const online::Criteria& criteria) const;
    bool TrySeat(Room& room, const Ticket& ticket);
    void FillFromQueue(Room& room);

    const Catalog& catalog;
    const Directory& directory;
    std::map<online::Id, Room> rooms;
    std::map<UserId, online::Id> roomOfUser;
    std::vector<Ticket> queue;
    std::map<UserId, std::vector<Invitation>> invitations;
    online::Id lastId;
};

}  // namespace qh::server
