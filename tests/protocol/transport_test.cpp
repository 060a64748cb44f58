#include "protocol/transport.h"

#include <gtest/gtest.h>

namespace qh::protocol {
namespace {

/// One end's view of its connections.
struct End : Transport::Listener {
    explicit End(Transport transport) : transport(std::move(transport)) {}

    void OnConnected(PeerId peer) override {
        connected = true;
        if (greets) transport.Send(peer, Bytes{1, 2, 3}, Delivery::Reliable);
    }
    void OnPacket(PeerId, ByteView packet, Delivery) override { heard = Bytes(packet.begin(), packet.end()); }
    void OnDisconnected(PeerId, DisconnectCause) override { disconnectedAt = Clock::Now(); }

    void Poll() {
        transport.Poll(*this);
        transport.Flush();
    }

    Transport transport;
    bool greets = false;
    bool connected = false;
    Bytes heard;
    std::optional<Millis> disconnectedAt;
};

/// A client and a server on loopback, on the protocol's clock, where the server can stall.
class TheDiallingEnd : public testing::Test {
protected:
    TheDiallingEnd() {
        Clock::Simulate(now);
        server.greets = true;
    }

    /// Polls the client every frame, and the server too unless it stalls.
    void Run(Millis duration, bool serverStalls = false) {
        for (const Millis end = now + duration; now < end;) {
            Clock::Simulate(now += 16);
            client.Poll();
            if (!serverStalls) server.Poll();
        }
    }

    /// Until the client has its side of the connect, and no further: the server has not yet had the answer to its own.
    void ConnectTheClientOnly() {
        while (!client.connected && now < Transport::kConnectTimeout) {
            Clock::Simulate(now += 16);
            client.Poll();
            if (!client.connected) server.Poll();
        }
        ASSERT_TRUE(client.connected);
        ASSERT_FALSE(server.connected);
    }

    Millis now = 1;
    End server{Transport::Listen({"127.0.0.1", 0})};
    End client{Transport::Dial({"127.0.0.1", server.transport.Port()})};
};

// The server answers the connect at once but finishes its side of it only when the answer to its own arrives, and
// says nothing before: the client's silence timeout must not run from its own side of the connect.
TEST_F(TheDiallingEnd, WaitsForTheServersFirstWordLongerThanForSilence) {
    ConnectTheClientOnly();

    Run(Transport::kSilenceTimeout + 1000, true);
    EXPECT_FALSE(client.disconnectedAt) << "the client gave up on a server that was still finishing the connect";
    Run(2000);
    EXPECT_TRUE(server.connected);
    EXPECT_EQ(client.heard, (Bytes{1, 2, 3}));
    EXPECT_FALSE(client.disconnectedAt);
}

TEST_F(TheDiallingEnd, GivesUpOnAServerThatNeverFinishesTheConnectAfterTheConnectTimeout) {
    const Millis dialled = now;
    ConnectTheClientOnly();
    Run(Transport::kConnectTimeout + 1000, true);
    ASSERT_TRUE(client.disconnectedAt) << "the client waits for good";
    EXPECT_GE(*client.disconnectedAt - dialled, Transport::kConnectTimeout);
    EXPECT_LE(*client.disconnectedAt - dialled, Transport::kConnectTimeout + 100);
}

}  // namespace
}  // namespace qh::protocol
