/*
 * Keeps the rooms, their seats and the invitations to them. A Handle overload finds the room,
 * checks that the user may act, makes the change and returns a View drawn up for that user, while
 * Publish sends the other subscribers theirs. AddSeat and Withdraw keep the seats and roomOfUser
 * in step, so that a user sits in one room at most. A room's first seat is its owner's, and much
 * of the code reads it unasked, so a room must not stay without seats.
 */
#include "server/online/lobby.h"

#include <fmt/format.h>

#include <ctime>

#include "engine/base/text/format.h"
#include "engine/base/text/text.h"
#include "server/online/refusal.h"

namespace qh::server {

using namespace online;

namespace {

/// On real time, ids differ from run to run, so that one kept from before a restart leads to no stranger's room.
Id FirstId() {
    // Each second of the clock has a million ids to itself. A server started at second 1000 counts
    // up from 1,000,000,000, and one started a second later from 1,001,000,000, so runs overlap
    // only if the earlier one used ids faster than that.
    return protocol::Clock::IsSimulated() ? 0 : Id(std::time(nullptr)) * 1'000'000;
}

/// The owner marks the match started in the room's store; from then on the room is as good as locked, whatever a
/// client that would join has checked or not. A duel tournament goes on taking late comers, who watch.
bool HasMatchStarted(const DataStore& store) {
    const auto started = store.find("matchstarted");
    const auto mode = store.find("gamemode");
    // A store with no game mode counts as one that takes no late comers.
    const bool takesLateComers = mode != store.end() && mode->second == "QuickDraw";
    return started != store.end() && EqualsIgnoreCase(started->second, "true") && !takesLateComers;
}

}  // namespace

Lobby::Lobby(const Catalog& catalog, const Directory& directory)
    : catalog(catalog), directory(directory), lastId(FirstId()) {}

void Lobby::SignOut(UserId user) {
    // Also drops the user's queue ticket, and may pass the room on to another owner or erase it.
    Withdraw(user);
    invitations.erase(user);
}

Lobby::Room& Lobby::Open(Id application, uint32_t maxUsers) {
    Require(maxUsers >= 1 && maxUsers <= quota::kPlayersPerRoom, "a room cannot have that size");
    const Id id = ++lastId;
    // The room has no seat yet. The caller must add one before anything asks for its owner. The
    // reference stays valid while other rooms come and go, as map elements do not move.
    return rooms[id] = {id, application, maxUsers};
}

Lobby::Room& Lobby::Find(Id id) {
    Require(rooms.contains(id), "there is no such room");
    return rooms.at(id);
}

Lobby::Room& Lobby::Owned(UserId user, Id id) {
    Room& room = Find(id);
    // Ownership is not stored: it belongs to whoever sits first, and passes to the next seat when
    // that user withdraws.
    Require(room.seats.front().user == user, "only the room's owner may do that");
    return room;
}

Lobby::Room* Lobby::RoomOf(UserId user) {
    const auto found = roomOfUser.find(user);
    // at() relies on roomOfUser naming only rooms that exist, which holds because Withdraw removes
    // the user's entry before it erases a room.
    return found == roomOfUser.end() ? nullptr : &rooms.at(found->second);
}

Lobby::Seat* Lobby::SeatOf(Room& room, UserId user) {
    const auto found = std::ranges::find(room.seats, user, &Seat::user);
    return found == room.seats.end() ? nullptr : &*found;
}

void Lobby::AddSeat(Room& room, Seat seat) {
    const UserId user = seat.user;
    // The old seat goes before the new one is added. The other way round, Withdraw would search
    // the seats by user and could remove the new one as well.
    Withdraw(user);
    room.seats.push_back(std::move(seat));
    roomOfUser[user] = room.id;
}

void Lobby::Withdraw(UserId user) {
    std::erase_if(queue, [&](const Ticket& ticket) { return ticket.user == user; });
    Room* room = RoomOf(user);
    if (!room) return;
    roomOfUser.erase(user);
    std::erase_if(room->seats, [&](const Seat& seat) { return seat.user == user; });
    if (room->seats.empty()) {
        // The id is copied because erase takes its key by reference, and this one lies inside the
        // element being destroyed.
        rooms.erase(Id(room->id));
        return;
    }
    // The user has no seat any more, so every remaining subscriber is told, and the view already
    // shows the new owner if the first seat went.
    Publish(*room, user);
    FillFromQueue(*room);
}

Joinability Lobby::JoinabilityOf(const Room& room, UserId user) const {
    // A seat that is not taken is held for its user, who can join even if the room is full or
    // locked. With maxUsers 4, three taken seats and one held, the holder gets CanJoin and an
    // outsider IsFull.
    if (const auto seat = std::ranges::find(room.seats, user, &Seat::user); seat != room.seats.end()) {
        return seat->taken ? Joinability::AreIn : Joinability::CanJoin;
    }
    if (HasMatchStarted(room.store)) return Joinability::IsLocked;
    if (room.seats.size() >= room.maxUsers) return Joinability::IsFull;
    if (room.locked) return Joinability::IsLocked;
    if (room.policy == JoinPolicy::Everyone) return Joinability::CanJoin;
    // A user whose seat is merely held is no member yet, so their friendships open nothing.
    const auto befriends = [&](const Seat& seat) { return seat.taken && directory.AreFriends(user, seat.user); };
    if (room.policy == JoinPolicy::FriendsOfMembers && std::ranges::any_of(room.seats, befriends)) {
        return Joinability::CanJoin;
    }
    // Invitations come last, so they overcome the join policy but neither a lock nor a full room.
    // Whether one has been read makes no difference.
    const auto received = invitations.find(user);
    const auto leadsHere = [&](const Invitation& invitation) { return invitation.invite.roomId == room.id; };
    const bool invited = received != invitations.end() && std::ranges::any_of(received->second, leadsHere);
    return invited ? Joinability::CanJoin : Joinability::PolicyPrevents;
}

online::Room Lobby::View(const Room& room, UserId viewer) const {
    // Joinability depends on the viewer, so a view made for one user must not be sent to another.
    online::Room view{
        .id = room.id,
        .applicationId = room.application,
        .description = room.pool,
        .maxUsers = room.maxUsers,
        .owner = directory.Describe(room.seats.front().user),
        .dataStore = room.store,
        .joinPolicy = room.policy,
        .joinability = JoinabilityOf(room, viewer),
        .type = room.pool.empty() ? RoomType::Private : RoomType::Matchmaking,
    };
    view.name = fmt::format("{}'s room", view.owner->name);
    for (const Seat& seat : room.seats) {
        if (seat.taken) view.users.push_back(directory.Describe(seat.user));
        // Listed even when the seat is not taken yet, so matchedUsers can name someone who is
        // absent from users.
        if (seat.search) view.matchedUsers.push_back({directory.Describe(seat.user), seat.search->data});
    }
    return view;
}

online::Room Lobby::Publish(const Room& room, UserId author) const {
    for (const Seat& seat : room.seats) {
        // The author is skipped, as they get the same news from the return value.
        if (seat.subscribed && seat.user != author) directory.Notify(seat.user, RoomUpdated{View(room, seat.user)});
    }
    return View(room, author);
}

MaybeRoom Lobby::Handle(UserId user, const GetRoom& request) {
    return View(Find(request.room), user);
}

MaybeRoom Lobby::Handle(UserId user, const GetRoomOfUser& request) {
    // A stranger gets the same empty answer as for a user without a room, and so learns nothing
    // from it.
    if (request.user != user && !directory.AreFriends(user, request.user)) return std::nullopt;
    const Room* room = RoomOf(request.user);
    return room ? MaybeRoom(View(*room, user)) : std::nullopt;
}

MaybeRoom Lobby::Handle(UserId user, const CreatePrivateRoom& request) {
    Require(IsEnumMember(request.policy), "there is no such join policy");
    Room& room = Open(request.application, request.maxUsers);
    room.policy = request.policy;
    AddSeat(room, {user, true, request.subscribe});
    return View(room, user);
}

MaybeRoom Lobby::Handle(UserId user, const JoinRoom& request) {
    Room& room = Find(request.room);
    // Someone with a seat, held or taken, keeps its place in the order and its search data. Going
    // through AddSeat would move them to the back, and an owner would lose the room.
    if (Seat* held = SeatOf(room, user)) {
        *held = {user, true, request.subscribe, held->search};
        return Publish(room, user);
    }
    // Tested apart from the joinability, which reports a started match as IsLocked, so that the
    // user is told the real reason.
    Require(!HasMatchStarted(room.store), "the room's match has started");
    const Joinability joinability = JoinabilityOf(room, user);
    Require(joinability != Joinability::IsFull, "the room is full");
    Require(joinability != Joinability::IsLocked, "the room is locked");
    Require(joinability == Joinability::CanJoin, room.policy == JoinPolicy::FriendsOfMembers
                                                     ? "the room is for friends of its members and invited users"
                                                     : "the room is for invited users");
    AddSeat(room, {user, true, request.subscribe});
    return Publish(room, user);
}

MaybeRoom Lobby::Handle(UserId user, const LeaveRoom& request) {
    Room& room = Find(request.room);
    Require(SeatOf(room, user), "the user is not in that room");
    // The view is made first, because Withdraw erases the room if this was the last seat.
    online::Room left = View(room, user);
    Withdraw(user);
    return left;
}

MaybeRoom Lobby::Handle(UserId user, const UpdateDataStore& request) {
    Room& room = Owned(user, request.room);
    DataStore merged = request.entries;
    // insert skips keys that are present, so the request's entries win. A store of a=1, b=2 and a
    // request of b=3 give a=1, b=3. No key can be removed this way.
    merged.insert(room.store.begin(), room.store.end());
    // The merged copy is measured before it replaces the store, so a refused update leaves the old
    // contents whole.
    Require(protocol::Encode(merged).size() <= quota::kDataStoreBytes, "the room's store is full");
    room.store = std::move(merged);
    return Publish(room, user);
}

MaybeRoom Lobby::Handle(UserId user, const SetRoomLocked& request) {
    Room& room = Owned(user, request.room);
    room.locked = request.locked;
    // Runs before Publish, so that the views sent out show the room as this call leaves it.
    FillFromQueue(room);
    return Publish(room, user);
}

MaybeRoom Lobby::Handle(UserId user, const SetJoinPolicy& request) {
    Room& room = Owned(user, request.room);
    Require(room.pool.empty(), "only a private room has a join policy");
    Require(IsEnumMember(request.policy), "there is no such join policy");
    room.policy = request.policy;
    return Publish(room, user);
}

std::vector<User> Lobby::Handle(UserId user, const GetInvitableUsers&) {
    std::vector<User> users;
    const Room* room = RoomOf(user);
    for (const UserId other : directory.OnlineUsers()) {
        // The cheap tests precede the friendship test, which runs a database query for each user.
        if (other == user || (room && RoomOf(other) == room) || users.size() == quota::kListedItems) continue;
        if (!directory.AreFriends(user, other)) continue;
        users.push_back(directory.Describe(other));
        // The token is the user's id in decimal, which InviteUser parses back. Without a room
        // there is nothing to invite to, and no token is set.
        if (room) users.back().inviteToken = std::to_string(other);
    }
    return users;
}

Done Lobby::Handle(UserId user, const InviteUser& request) {
    Require(SeatOf(Find(request.room), user), "only a member of the room may invite");
    const UserId guest = ParseUInt64(request.inviteToken).value_or(0);
    Require(directory.ClientOf(guest), "that user is not online");
    Require(directory.AreFriends(user, guest), "only a friend can be invited");

    std::vector<Invitation>& received = invitations[guest];
    // A new invitation replaces the older one to the same room, and so counts as unread again.
    // Because new ones go to the back, the front is the oldest, and it makes way when the list is
    // full.
    std::erase_if(received, [&](const Invitation& old) { return old.invite.roomId == request.room; });
    if (received.size() == quota::kInvitesPerUser) received.erase(received.begin());
    received.push_back({{++lastId, request.room, std::time(nullptr)}});
    directory.Notify(guest, received.back().invite);
    return {};
}

std::vector<Invite> Lobby::Handle(UserId user, const GetInvites&) {
    std::vector<Invite> pending;
    for (const auto& [invite, read] : invitations[user]) {
        // An invitation can outlast its room, so those to vanished rooms are passed over. Ids only
        // count up, so a later room cannot inherit one.
        if (!read && rooms.contains(invite.roomId)) pending.push_back(invite);
    }
    return pending;
}

// A read invite still opens its room: the game marks one read as soon as it has shown it.
Done Lobby::Handle(UserId user, const MarkInviteRead& request) {
    // Only the user's own list is searched, and an unknown id changes nothing.
    for (Invitation& invitation : invitations[user]) {
        if (invitation.invite.id == request.invite) invitation.read = true;
    }
    return {};
}

}  // namespace qh::server
