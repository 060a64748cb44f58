#pragma once

#include <atomic>
#include <filesystem>
#include <map>

#include "protocol/transport.h"
#include "server/gateway.h"

namespace qh::server {

struct ServerOptions {
    protocol::Address listen{"127.0.0.1", 0};                  ///< port 0 picks a free one
    std::filesystem::path dataDir;                             ///< of what must last; with none, nothing does
    size_t connections = protocol::Transport::kMostPeers;      ///< at once; each client has one for each service
    size_t perAddress = protocol::Transport::kMostPerAddress;  ///< of those, from one IP address
};

/// All services on one UDP port and one thread.
class Server final : protocol::Transport::Listener {
public:
    /// Throws std::runtime_error, with a message for the operator, if the server cannot start.
    explicit Server(const ServerOptions& options);

    protocol::Address ListenAddress() const { return address; }

    /// Handles all that has arrived and sends the answers. For whoever steps the server on simulated time.
    void Step();
    /// Serves on real time until `stop` is set.
    void Run(const std::atomic<bool>& stop);

private:
    void OnConnected(protocol::PeerId peer) override;
    void OnPacket(protocol::PeerId peer, protocol::ByteView packet, protocol::Delivery delivery) override;
    void OnDisconnected(protocol::PeerId peer, protocol::DisconnectCause cause) override;
    void Flush();

    protocol::Transport transport;
    protocol::Address address;
    std::map<protocol::PeerId, Client> clients;
    Gateway gateway;
};

}  // namespace qh::server
