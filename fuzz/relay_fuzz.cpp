/*
 * Plays fuzzed packets from four clients into a relay behind a gateway, and aborts if a room mate
 * who sent none of them is expelled or receives something that does not decode as notices. The
 * gateway and clients are new for each input, and the clock is simulated from 0.
 */
#include "server/relay/relay.h"

#include "engine/base/text/log.h"
#include "server/gateway.h"

using namespace qh;
using namespace qh::protocol;

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

// The input is a row of (client, packet) pairs. Clients 0 to 2 share a room with a bystander; 3 has yet to say hello.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Log::SetLevel(Log::Level::Error);
    Clock::Simulate(0);
    server::Gateway gateway;
    gateway.Offer(ServiceKind::Game, std::make_unique<server::Relay>("game"));

    std::vector<server::Client> clients(5, server::Client("fuzzer"));
    server::Client& bystander = clients[4];
    // Client 3 is left out, so its packets test what the gateway does before a hello.
    for (const int member : {0, 1, 2, 4}) {
        gateway.Receive(clients[member], Encode(Hello{}), Delivery::Reliable);
        clients[member].outbox = {};
        gateway.Receive(clients[member], Encode(Request(JoinRoom{JoinMode::JoinOrCreate, "", "a"})),
                        Delivery::Reliable);
    }

    for (Decoder input({data, size}); !input.AtEnd();) {
        uint8_t who;
        ByteView packet;
        input.GetAll(who, packet);
        server::Client& sender = clients[who % 4];
        // The low two bits pick the client and the next one the delivery: 6 is client 2
        // unreliably, 2 the same client reliably.
        gateway.Receive(sender, packet, who & 4 ? Delivery::Unreliable : Delivery::Reliable);
        if (sender.IsExpelled()) gateway.Release(sender);
    }

    Check(!bystander.IsExpelled());
    bystander.outbox.Drain([](ByteView packet, Delivery) {
        for (Decoder decoder(packet); !decoder.AtEnd();) Check(decoder.Next<Notice>().has_value());
    });
    for (server::Client& client : clients) gateway.Release(client);
    return 0;
}
