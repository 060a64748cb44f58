/*
 * Plays fuzzed packets through a gateway with an online service, and into the client library as
 * though a server had sent them. Three signed-in clients are the senders, while a fourth owns a
 * private room and must come through unharmed. At the end the replies queued for the clients go to
 * the client library, so the two ends of the protocol are tested against each other.
 */
#include "engine/base/text/log.h"
#include "engine/online/online.h"
#include "protocol/identity.h"
#include "server/gateway.h"
#include "server/online/online_service.h"

using namespace qh;
using namespace qh::protocol;

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

void SignIn(server::Gateway& gateway, server::Client& client, const SigningKey& key) {
    static const Challenge challenge;  // that of a client who was never greeted
    gateway.Receive(client, Encode(Hello{ServiceKind::Online, key.Answer(challenge, ServiceKind::Online)}),
                    Delivery::Reliable);
    // Discards what the greeting queued, so that the final drain sees only later packets.
    client.outbox = {};
}

}  // namespace

// The input is a row of (client, packet) pairs. Client 3 stands for a server, whose packet goes to the client library.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const SigningKey keys[] = {SigningKey::Generate(), SigningKey::Generate(), SigningKey::Generate(),
                                      SigningKey::Generate()};
    Log::SetLevel(Log::Level::Error);
    Clock::Simulate(0);
    server::Gateway gateway;
    gateway.Offer(ServiceKind::Online, std::make_unique<server::OnlineService>(""));
    std::vector<server::Client> clients(4, server::Client("fuzzer"));
    for (size_t i = 0; i < clients.size(); ++i) SignIn(gateway, clients[i], keys[i]);
    server::Client& bystander = clients[3];
    gateway.Receive(bystander,
                    Encode(online::Request{1, online::CreatePrivateRoom{0, online::JoinPolicy::Everyone, 3, true}}),
                    Delivery::Reliable);

    for (Decoder input({data, size}); !input.AtEnd();) {
        uint8_t who;
        ByteView packet;
        input.GetAll(who, packet);
        // A remainder of 3 picks the client library: a byte of 7 goes there, while 5 speaks for
        // client 1.
        if (who % 4 == 3) {
            Online::Receive(packet);
            continue;
        }
        server::Client& sender = clients[who % 4];
        gateway.Receive(sender, packet, Delivery::Reliable);
        if (sender.IsExpelled()) gateway.Release(sender);
    }

    Check(bystander.User() != 0 && !bystander.IsExpelled());
    for (server::Client& client : clients) {
        // Fuzzed bytes may be refused above, but what the server itself wrote must be accepted.
        client.outbox.Drain([](ByteView packet, Delivery) { Check(Online::Receive(packet)); });
        gateway.Release(client);
    }
    Online::Pump();
    return 0;
}
