/*
 * Keeps a list of rooms and one seat per connected client, and routes what a client sends either
 * to a handler here or to the room it sits in. A client must have arrived before its packets come,
 * since at() throws when it has no seat. Joining fills the seat, leaving or disconnecting empties
 * it, and a room goes with its last member. Seats hold plain pointers into the list, whose
 * elements stay put while others come and go.
 */
#include "server/relay/relay.h"

#include <utility>

#include "engine/base/text/log.h"
#include "protocol/quoted.h"

namespace qh::server {

using namespace protocol;

namespace {

// A maxPlayers of 0 passes and sets no limit of its own: Room::IsFull compares it with a count
// that is at least 1 once someone is in.
bool IsWithinQuota(const JoinRoom& request) {
    return request.version.size() <= quota::kNameLength && request.name.size() <= quota::kNameLength &&
           request.scene.size() <= quota::kNameLength && request.options.maxPlayers >= 0 &&
           Encode(request.options).size() <= quota::kRoomOptionBytes;
}

}  // namespace

void Relay::OnArrived(Client& client) {
    seats[&client] = {};
}

void Relay::OnPacket(Client& client, ByteView packet, Delivery delivery) {
    const auto handle = [&]<class T>(const T& request) {
        // Only a room cares how a message was delivered. Each other kind of request needs a Handle
        // overload in this class, or the visit does not compile.
        if constexpr (std::is_same_v<T, RoomRequest>) {
            Forward(client, request, delivery);
        } else {
            Handle(client, request);
        }
    };
    client.ForEachMessage<Request>(packet, [&](const Request& request) { std::visit(handle, request); });
}

void Relay::OnGone(Client& client) {
    // Must come before the erase, as it needs the seat to find the room, which would otherwise
    // keep its pointer to this client.
    Unseat(client);
    seats.erase(&client);
}

void Relay::Forward(Client& client, const RoomRequest& request, Delivery delivery) {
    const Seat& seat = seats.at(&client);
    if (seat.room) return seat.room->Handle(seat.actor, request, delivery);
    // An unreliable message may simply have been overtaken by its sender's leaving.
    if (delivery == Delivery::Reliable) client.Refuse("sending to a room without being in one");
}

void Relay::Handle(Client& client, const Ping& ping) {
    const Room* room = seats.at(&client).room;
    const Census census{uint16_t(seats.size()), uint16_t(seated), uint16_t(rooms.size())};
    pong.clear();
    // An age of -1 stands for being in no room, since 0 is a real age.
    protocol::Encoder(pong).PutAll(Notice(Pong{ping.sentAt, room ? room->Age() : -1, census}));
    client.Send(pong, Delivery::Unreliable);
}

void Relay::Handle(Client& client, const JoinRoom& request) {
    if (!client.Spend(quota::kLookUpCost)) return;
    const std::optional<JoinFailed> failure = TryJoin(client, request);
    if (!failure) return;
    if (failure->error != JoinError::NoMatch) client.Refuse(fmt::format("joining a room: {}", failure->message));
    client.Send(Encode(Notice(*failure)));
}

void Relay::Handle(Client& client, const LeaveRoom&) {
    Unseat(client);
    client.Send(Encode(Notice(Left{})));
}

void Relay::Handle(Client& client, const FindFriends& search) {
    if (!client.Spend(quota::kLookUpCost)) return;

    std::unordered_map<std::string, const Room*> whereabouts;
    for (const auto& [other, seat] : seats) {
        if (other->User() == 0) continue;
        // Looking the user up adds a null entry, which alone marks them as online. If user 7 is
        // connected twice, in a room of another version and in one of the version searched for,
        // the latter is reported whichever seat comes first, because a seat that does not fit
        // never overwrites the entry.
        const Room*& room = whereabouts[std::to_string(other->User())];
        if (seat.room && seat.room->Version() == search.version) room = seat.room;
    }
    FriendsFound found;
    for (const std::string& user : search.userIds) {
        if (found.friends.size() == quota::kFriendsPerSearch) break;
        const auto entry = whereabouts.find(user);
        const bool online = entry != whereabouts.end();
        const Room* room = online ? entry->second : nullptr;
        found.friends.push_back(
            {user, online, room ? room->Name() : "", room ? room->LobbyProperties() : Properties{}});
    }
    client.Send(Encode(Notice(std::move(found))));
}

std::optional<JoinFailed> Relay::TryJoin(Client& client, const JoinRoom& request) {
    Seat& seat = seats.at(&client);
    if (seat.room) return JoinFailed{JoinError::Refused, "Already in a room"};
    if (!IsWithinQuota(request)) return JoinFailed{JoinError::Refused, "The name or the options are too large"};
    if (const auto objection = ObjectToPlayer(request.player, client)) {
        return JoinFailed{JoinError::Refused, std::string(*objection)};
    }

    const JoinMode mode = request.mode;
    Room* room = mode == JoinMode::Random ? FindMatch(request) : FindNamed(request.version, request.name);
    if (!room && mode == JoinMode::Random) return JoinFailed{JoinError::NoMatch, "No match found"};
    if (!room && mode == JoinMode::Join) return JoinFailed{JoinError::NoSuchRoom, "The room does not exist"};
    if (room && mode == JoinMode::Create) return JoinFailed{JoinError::RoomExists, "The room already exists"};
    if (room && !room->IsOpen()) return JoinFailed{JoinError::RoomClosed, "The room is closed"};
    if (room && room->IsFull()) return JoinFailed{JoinError::RoomFull, "The room is full"};

    if (!room) room = &Open(request);
    // Admit has already sent the newcomer its Joined notice and the levels when the seat is
    // filled, so a successful join needs no further answer.
    seat = {room, room->Admit(client, request.player, request.scene)};
    ++seated;
    Log::Info("[Server] {} joined {} room {} as player {}", client.Name(), kind, Quoted(room->Name()), seat.actor);
    return std::nullopt;
}

Room* Relay::FindNamed(std::string_view version, std::string_view name) {
    for (Room& room : rooms) {
        if (room.Name() == name && room.Version() == version) return &room;
    }
    return nullptr;
}

Room* Relay::FindMatch(const JoinRoom& request) {
    for (Room& room : rooms) {
        if (room.Version() == request.version && room.Suits(request.options)) return &room;
    }
    return nullptr;
}

Room& Relay::Open(const JoinRoom& request) {
    // Only an empty name enters the loop at first, as TryJoin has found any other to be free. With
    // the counter at 0 it becomes "room-1", or "room-2" if a player has already named a room of
    // this version "room-1".
    std::string name = request.name;
    while (name.empty() || FindNamed(request.version, name)) name = fmt::format("room-{}", ++unnamedRooms);
    return rooms.emplace_back(request.version, name, request.options);
}

void Relay::Unseat(Client& client) {
    // Emptying the seat first makes a second call harmless: a client that leaves and then
    // disconnects is removed and counted once. The copy still leads to the room.
    const Seat seat = std::exchange(seats.at(&client), {});
    if (!seat.room) return;

    Log::Info("[Server] {} left {} room {}", client.Name(), kind, Quoted(seat.room->Name()));
    --seated;
    seat.room->Remove(seat.actor);
    if (seat.room->IsEmpty()) rooms.remove_if([&](const Room& room) { return &room == seat.room; });
}

}  // namespace qh::server
