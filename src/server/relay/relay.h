#pragma once

#include <list>
#include <unordered_map>

#include "server/relay/room.h"
#include "server/service.h"

namespace qh::server {

/// Finds and makes rooms, and passes each member's requests to their room. Game and voice have one each.
class Relay : public Service {
public:
    /// `kind` names this relay's rooms in the log.
    explicit Relay(std::string kind) : kind(std::move(kind)) {}

    void OnArrived(Client& client) override;
    void OnPacket(Client& client, protocol::ByteView packet, protocol::Delivery delivery) override;
    void OnGone(Client& client) override;

private:
    struct Seat {
        Room* room = nullptr;
        protocol::Actor actor = 0;
    };

    void Handle(Client& client, const protocol::Ping& ping);
    void Handle(Client& client, const protocol::JoinRoom& request);
    void Handle(Client& client, const protocol::LeaveRoom&);
    void Handle(Client& client, const protocol::FindFriends& search);
    void Forward(Client& client, const protocol::RoomRequest& request, protocol::Delivery delivery);

    /// Seats the client, or says why not.
    std::optional<protocol::JoinFailed> TryJoin(Client& client, const protocol::JoinRoom& request);
    Room* FindNamed(std::string_view version, std::string_view name);
    Room* FindMatch(const protocol::JoinRoom& request);
    Room& Open(const protocol::JoinRoom& request);
    void Unseat(Client& client);

    std::string kind;
    std::list<Room> rooms;  ///< oldest first, so that random joins fill one room before the next
    std::unordered_map<Client*, Seat> seats;
    size_t seated = 0;
    uint64_t unnamedRooms = 0;
    Bytes pong;  ///< kept between pings, which every client sends every few seconds
};

}  // namespace qh::server
