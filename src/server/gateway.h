#pragma once

#include <map>
#include <memory>

#include "server/service.h"

namespace qh::server {

/// The name server: finds out who a new client is, and from then on passes its packets to the service it asked for.
class Gateway {
public:
    void Offer(protocol::ServiceKind kind, std::unique_ptr<Service> service);

    void Greet(Client& client);
    void Receive(Client& client, protocol::ByteView packet, protocol::Delivery delivery);
    /// Expels a client that is taking too long over its handshake.
    void CheckHandshake(Client& client);
    /// Takes the client out of its service. Releasing it again does nothing.
    void Release(Client& client);

private:
    void Authenticate(Client& client, protocol::ByteView packet);

    std::map<protocol::ServiceKind, std::unique_ptr<Service>> services;
};

}  // namespace qh::server
