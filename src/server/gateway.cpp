/*
 * Leads a connection from the challenge to its service. Greet has to run first, because the proof
 * is verified against the challenge it stores. Until a service is set a packet is read as the
 * greeting; afterwards packets go straight to that service, until Release.
 */
#include "server/gateway.h"

#include <utility>

#include "protocol/identity.h"

namespace qh::server {

using namespace protocol;

void Gateway::Offer(ServiceKind kind, std::unique_ptr<Service> service) {
    services[kind] = std::move(service);
}

void Gateway::Greet(Client& client) {
    client.challenge = MakeChallenge();
    client.Send(Encode(client.challenge));
}

void Gateway::Receive(Client& client, ByteView packet, Delivery delivery) {
    if (!client.Spend(packet.size())) return;
    if (client.service) {
        client.service->OnPacket(client, packet, delivery);
    } else {
        Authenticate(client, packet);
    }
}

void Gateway::CheckHandshake(Client& client) {
    if (!client.service && Clock::Now() - client.connectedAt > quota::kHandshakeTimeout) {
        client.Expel(DisconnectCause::ServerTimeout, "it never answered the challenge");
    }
}

void Gateway::Release(Client& client) {
    // The pointer is cleared before OnGone runs, so a second release finds null and the service is
    // told once.
    if (Service* service = std::exchange(client.service, nullptr)) service->OnGone(client);
}

void Gateway::Authenticate(Client& client, ByteView packet) {
    const auto hello = Decode<Hello>(packet);
    if (!hello) return client.Expel(DisconnectCause::Exception, "it sent a malformed greeting");

    const auto service = services.find(hello->service);
    if (service == services.end()) {
        return client.Expel(DisconnectCause::OperationNotAllowedInCurrentState, "it asked for an unknown service");
    }
    // An empty result means a failed proof, whereas 0 is a valid answer: a guest, who may claim no
    // id but "0".
    const auto user = hello->proof ? Verify(*hello->proof, client.challenge, hello->service) : UserId(0);
    if (!user || (!hello->claimedUser.empty() && hello->claimedUser != std::to_string(*user))) {
        return client.Expel(DisconnectCause::InvalidAuthentication, "its identity is forged");
    }
    client.user = *user;
    client.service = service->second.get();
    // Queued before OnArrived, so that the welcome precedes whatever the service sends on arrival.
    client.Send(Encode(Welcome{*user}));
    client.service->OnArrived(client);
}

}  // namespace qh::server
