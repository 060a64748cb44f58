#include "protocol/transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/lossy_link.h"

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

/// One end of a line that sends the time, reliably, ten times a second, and keeps the worst delay that it hears.
struct Talker : Transport::Listener {
    explicit Talker(Transport transport) : transport(std::move(transport)) {}

    void OnConnected(PeerId peer) override { peers.push_back(peer); }
    void OnPacket(PeerId, ByteView packet, Delivery) override {
        Millis sent;
        std::memcpy(&sent, packet.data(), sizeof sent);
        worstDelay = std::max(worstDelay, Clock::Now() - sent);
    }
    void OnDisconnected(PeerId peer, DisconnectCause) override {
        std::erase(peers, peer);
        ++losses;
    }

    void Talk(bool now) {
        transport.Poll(*this);
        const Millis time = Clock::Now();
        Bytes stamp(40);
        std::memcpy(stamp.data(), &time, sizeof time);
        if (now)
            for (const PeerId peer : peers) transport.Send(peer, stamp, Delivery::Reliable);
        transport.Flush();
    }

    Transport transport;
    std::vector<PeerId> peers;
    Millis worstDelay = 0;
    int losses = 0;
};

// Over a line that loses a tenth of the datagrams each way, some reliable packet now and then is lost several times
// in a row. Neither the packets held behind it at the other end nor a doubling wait between its resends may end
// the connection or hold the line up for long.
TEST(ALossyLine, KeepsTwoEndsThatTalkOnlyReliablyTogetherAndHoldsNoPacketUpForLong) {
    Millis now = 1;
    Clock::Simulate(now);
    Talker server{Transport::Listen({"127.0.0.1", 0})};
    LossyLink line({.delayMs = 150, .loss = 0.1f}, 19);
    Talker client{Transport::Dial(line.Address())};

    for (int frame = 1; now < 10 * 60'000; ++frame) {
        Clock::Simulate(now += 16);
        line.Pump(server.transport.Port());
        client.Talk(frame % 6 == 0);
        server.Talk(frame % 6 == 0);
    }
    EXPECT_EQ(client.losses + server.losses, 0) << "the connection was lost";
    EXPECT_EQ(client.peers.size(), 1);
    EXPECT_LT(std::max(client.worstDelay, server.worstDelay), 5000);
}

}  // namespace
}  // namespace qh::protocol
