/*
 * Brings together users who search alone and rooms that want more users. A room takes part while
 * its `criteria` are set, and a lone user waits as a ticket in `queue`. A new search tries the
 * rooms first and then the waiting tickets, and opens a room if one of those fits. A room that
 * starts or renews its search goes through the queue instead.
 */
#include "server/online/lobby.h"
#include "server/online/refusal.h"

namespace qh::server {

using namespace online;

void Lobby::Validate(const std::string& pool, const Criteria& criteria) const {
    // The code below looks up pools and queries with `at`, whose std::out_of_range is no
    // runtime_error and would get past the handlers in OnlineService::Serve.
    Require(catalog.pools.contains(pool), "there is no such pool");
    Require(catalog.queries.contains(criteria.query), "there is no such query");
    Require(protocol::Encode(criteria).size() <= quota::kCriteriaBytes, "the matchmaking data is too large");
}

bool Lobby::Accepts(const Criteria& seeker, const Criteria& other) const {
    const auto value = [](const Criteria& criteria, const std::string& key, int32_t absent) {
        const auto found = criteria.data.find(key);
        return found == criteria.data.end() ? absent : found->second;
    };
    // A key left out counts as 0, so it equals an explicit 0.
    const auto equal = [&](const std::string& key) { return value(seeker, key, 0) == value(other, key, 0); };
    // Whoever names no bits takes any.
    const auto overlap = [&](const std::string& key) { return (value(seeker, key, ~0) & value(other, key, ~0)) != 0; };
    // The seeker's query alone chooses the keys. In an overlap 6 and 3 share the bit 2 and fit,
    // while 4 and 3 share none.
    const Catalog::Query& query = catalog.queries.at(seeker.query);
    return std::ranges::all_of(query.equal, equal) && std::ranges::all_of(query.overlap, overlap);
}

// The two queries may test different keys, so each side has to accept the other.
bool Lobby::Matches(const Enqueue& search, Id application, const std::string& pool, const Criteria& criteria) const {
    return search.application == application && search.pool == pool && Accepts(search.criteria, criteria) &&
           Accepts(criteria, search.criteria);
}

bool Lobby::TrySeat(Room& room, const Ticket& ticket) {
    if (!room.criteria || room.locked || room.seats.size() >= room.maxUsers) return false;
    if (!Matches(ticket.search, room.application, room.pool, *room.criteria)) return false;
    AddSeat(room, {.user = ticket.user, .search = ticket.search.criteria});
    directory.Notify(ticket.user, MatchFound{View(room, ticket.user)});
    return true;
}

void Lobby::FillFromQueue(Room& room) {
    if (!room.criteria) return;
    // The copy keeps the loop valid whatever seating does to `queue`.
    for (const Ticket& ticket : std::vector(queue)) TrySeat(room, ticket);
}

Done Lobby::Handle(UserId user, const Enqueue& request) {
    Validate(request.pool, request.criteria);
    // After the checks, so that a refused request costs the user nothing, and before the search,
    // so that nobody is matched with their own earlier ticket.
    Withdraw(user);
    const Ticket ticket{user, request};
    for (auto& [id, room] : rooms) {
        if (TrySeat(room, ticket)) return {};
    }

    const auto partner = std::ranges::find_if(queue, [&](const Ticket& waiting) {
        return Matches(waiting.search, request.application, request.pool, request.criteria);
    });
    if (partner == queue.end()) {
        queue.push_back(ticket);
        return {};
    }
    const Ticket first = *partner;  // NOLINT(performance-unnecessary-copy-initialization): the queue grows next
    queue.push_back(ticket);
    Room& room = Open(request.application, catalog.pools.at(request.pool));
    room.pool = request.pool;
    // The room goes on searching with the first user's criteria, which the newcomer has just been
    // found to match.
    room.criteria = first.search.criteria;
    AddSeat(room, {.user = first.user, .search = first.search.criteria});
    directory.Notify(first.user, MatchFound{View(room, first.user)});
    // In a pool for one user the room is already full, and the ticket stays queued.
    TrySeat(room, ticket);
    FillFromQueue(room);
    return {};
}

MaybeRoom Lobby::Handle(UserId user, const CreateAndEnqueueRoom& request) {
    Validate(request.pool, request.criteria);
    // Asking for 10 in a pool of 4 gives 4.
    Room& room = Open(request.application, std::min(request.maxUsers, catalog.pools.at(request.pool)));
    room.pool = request.pool;
    room.criteria = request.criteria;
    AddSeat(room, {user, true, true});
    FillFromQueue(room);
    return View(room, user);
}

Done Lobby::Handle(UserId user, const EnqueueRoom& request) {
    Room& room = Owned(user, request.room);
    Validate(room.pool, request.criteria);
    room.criteria = request.criteria;
    FillFromQueue(room);
    return {};
}

Done Lobby::Handle(UserId user, const CancelMatchmaking&) {
    std::erase_if(queue, [&](const Ticket& ticket) { return ticket.user == user; });
    // Only the owner's cancelling ends the room's search. Seats already given stay.
    if (Room* room = RoomOf(user); room && room->seats.front().user == user) room->criteria.reset();
    return {};
}

}  // namespace qh::server
