/*
 * Serves game, voice and online connections on the caller's thread. Polling the transport calls
 * back into the On methods, which keep a Client for each peer and pass it to the gateway. Packets
 * in an outbox leave only in Flush, so each poll needs a later flush.
 */
#include "server/server.h"

#include <thread>

#include "server/online/online_service.h"
#include "server/relay/relay.h"

namespace qh::server {

using namespace protocol;

namespace {

// Sending a datagram is most of the server's work, so messages wait this long for company.
constexpr Millis kFlushInterval = 8;
constexpr std::chrono::milliseconds kPollInterval(2);

}  // namespace

// The port is read back since a requested 0 becomes a real one; transport must be declared before
// address for this.
Server::Server(const ServerOptions& options)
    : transport(Transport::Listen(options.listen, options.connections, options.perAddress)),
      address{options.listen.host, transport.Port()} {
    gateway.Offer(ServiceKind::Game, std::make_unique<Relay>("game"));
    gateway.Offer(ServiceKind::Voice, std::make_unique<Relay>("voice"));
    gateway.Offer(ServiceKind::Online, std::make_unique<OnlineService>(options.dataDir));
}

void Server::Step() {
    transport.Poll(*this);
    Flush();
}

void Server::Run(const std::atomic<bool>& stop) {
    Millis nextFlush = 0;
    while (!stop) {
        transport.Poll(*this);
        if (Clock::Now() >= nextFlush) {
            nextFlush = Clock::Now() + kFlushInterval;
            Flush();
        } else if (clients.empty()) {
            // With no clients there is nothing to flush, so this waits on the transport instead of
            // waking every 2 ms.
            transport.Wait(100);
        } else {
            std::this_thread::sleep_for(kPollInterval);
        }
    }
    Flush();
}

void Server::OnConnected(PeerId peer) {
    gateway.Greet(clients.try_emplace(peer, transport.PeerAddress(peer)).first->second);
}

void Server::OnPacket(PeerId peer, ByteView packet, Delivery delivery) {
    gateway.Receive(clients.at(peer), packet, delivery);
}

void Server::OnDisconnected(PeerId peer, DisconnectCause) {
    // Release comes first, since the erase destroys the Client it is given.
    gateway.Release(clients.at(peer));
    clients.erase(peer);
}

void Server::Flush() {
    for (auto& [peer, client] : clients) {
        client.outbox.Drain([&](ByteView packet, Delivery delivery) { transport.Send(peer, packet, delivery); });
        gateway.CheckHandshake(client);
        // Comes before the test below, so that a client expelled here is closed in this same pass.
        if (transport.Backlog(peer) > quota::kBacklogBytes) {
            client.Expel(DisconnectCause::DisconnectByServerLogic, "it cannot keep up");
        }
        if (client.IsExpelled()) {
            gateway.Release(client);
            transport.Close(peer, client.Expulsion());
        }
    }
    transport.Flush();
}

}  // namespace qh::server
