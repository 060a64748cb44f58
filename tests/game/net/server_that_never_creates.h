/*
 * Runs a small server inside the test, on the local machine, in which requests to create an online
 * room vanish without an answer. Run and RunUntil step the client and then the server, frame by
 * frame. Each server step polls the transport, whose callbacks keep the map of clients and hand
 * packets to the gateway, and then sends what has gathered in the outboxes.
 */
#pragma once

#include <functional>
#include <map>

#include "protocol/online_messages.h"
#include "protocol/transport.h"
#include "server/gateway.h"
#include "server/online/online_service.h"
#include "server/relay/relay.h"
#include "support/stage.h"

namespace qh {

/// The online service, but deaf to any request to create a room.
class DeafToCreating final : public server::Service {
public:
    void OnArrived(server::Client& client) override { service.OnArrived(client); }
    void OnGone(server::Client& client) override { service.OnGone(client); }
    void OnPacket(server::Client& client, protocol::ByteView packet, protocol::Delivery delivery) override {
        Bytes heard;
        // A packet may hold several requests, so each is decoded and judged by itself, and the
        // others still get through.
        for (protocol::Decoder decoder(packet); !decoder.AtEnd();) {
            const auto request = decoder.Next<protocol::online::Request>();
            // If one request cannot be decoded, nothing of the packet is passed on.
            if (!request) return;
            const auto* room = std::get_if<protocol::online::RoomRequest>(&request->body);
            if (room && (std::holds_alternative<protocol::online::CreateAndEnqueueRoom>(*room) ||
                         std::holds_alternative<protocol::online::CreatePrivateRoom>(*room))) {
                // Skipped without a reply, so the client is left waiting.
                continue;
            }
            const Bytes kept = protocol::Encode(*request);
            heard.insert(heard.end(), kept.begin(), kept.end());
        }
        // A packet that held nothing but requests to create leaves nothing to deliver.
        if (!heard.empty()) service.OnPacket(client, heard, delivery);
    }

private:
    server::OnlineService service{{}};
};

/// A server whose services all work, except that a room is never created. The test steps it with each frame.
class ServerThatNeverCreates final : protocol::Transport::Listener {
public:
    // Port 0 lets the system pick a free port, which Address then reports.
    ServerThatNeverCreates() : transport(protocol::Transport::Listen({"127.0.0.1", 0})) {
        gateway.Offer(protocol::ServiceKind::Game, std::make_unique<server::Relay>("game"));
        gateway.Offer(protocol::ServiceKind::Voice, std::make_unique<server::Relay>("voice"));
        gateway.Offer(protocol::ServiceKind::Online, std::make_unique<DeafToCreating>());
    }

    std::string Address() const { return fmt::format("127.0.0.1:{}", transport.Port()); }

    void Run(Stage& stage, float secs) {
        // Rounding keeps a quotient just under a whole number from losing a frame; a time of one
        // kFrameStep gives exactly one.
        for (int frame = 0; frame < int(std::lround(secs / Time::kFrameStep)); ++frame) {
            stage.Step();
            Step();
        }
    }
    bool RunUntil(Stage& stage, const std::function<bool()>& done, float limitSecs) {
        // The condition is tested before the time, so success on the last frame still counts.
        for (const float end = Time::Real() + limitSecs; !done(); Run(stage, Time::kFrameStep)) {
            if (Time::Real() >= end) return false;
        }
        return true;
    }

private:
    void Step() {
        transport.Poll(*this);
        for (auto& [peer, client] : clients) {
            client.outbox.Drain([&](protocol::ByteView packet, protocol::Delivery delivery) {
                transport.Send(peer, packet, delivery);
            });
            gateway.CheckHandshake(client);
            if (client.IsExpelled()) {
                gateway.Release(client);
                transport.Close(peer, client.Expulsion());
            }
        }
        transport.Flush();
    }
    void OnConnected(protocol::PeerId peer) override {
        // A map keeps its elements in place, so a reference to one client stays valid while others
        // come and go.
        gateway.Greet(clients.try_emplace(peer, transport.PeerAddress(peer)).first->second);
    }
    void OnPacket(protocol::PeerId peer, protocol::ByteView packet, protocol::Delivery delivery) override {
        gateway.Receive(clients.at(peer), packet, delivery);
    }
    void OnDisconnected(protocol::PeerId peer, protocol::DisconnectCause) override {
        // The gateway lets go of the client before the client is destroyed.
        gateway.Release(clients.at(peer));
        clients.erase(peer);
    }

    protocol::Transport transport;
    std::map<protocol::PeerId, server::Client> clients;
    server::Gateway gateway;
};

}  // namespace qh
