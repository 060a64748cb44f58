#pragma once

#include "server/client.h"

namespace qh::server {

/// What one kind of connection talks to after its handshake. A Client is valid from OnArrived through OnGone.
class Service {
public:
    virtual ~Service() = default;

    virtual void OnArrived(Client& client) = 0;
    virtual void OnPacket(Client& client, protocol::ByteView packet, protocol::Delivery delivery) = 0;
    virtual void OnGone(Client& client) = 0;
};

}  // namespace qh::server
