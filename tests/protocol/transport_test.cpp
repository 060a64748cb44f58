#include "protocol/transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/base/text/log.h"
#include "support/allocations.h"
#include "support/flood.h"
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

TEST_F(TheDiallingEnd, CountsAllThatGoesOnTheWire) {
    Run(200);
    ASSERT_TRUE(client.connected && server.connected);
    const uint64_t before = Transport::TotalDatagramBytes();
    client.transport.Send(0, Bytes(1000), Delivery::Unreliable);
    client.transport.Flush();
    // one datagram: its UDP and IP headers, ENet's header and the command's, and the packet
    EXPECT_GE(Transport::TotalDatagramBytes() - before, 28 + 1000);
    EXPECT_LE(Transport::TotalDatagramBytes() - before, 28 + 1000 + 32);
}

// Both ends are polled in every frame of the game, so a poll of a line that has nothing new must ask for no memory.
TEST_F(TheDiallingEnd, PollsAQuietLineWithoutAskingForMemory) {
    if (!test::CountsAllocations()) GTEST_SKIP() << "a sanitizer counts the allocations itself";
    Run(500);
    ASSERT_TRUE(client.connected && server.connected);
    const int64_t before = test::Allocations();
    Run(3000);
    EXPECT_EQ(test::Allocations() - before, 0);
    EXPECT_FALSE(client.disconnectedAt || server.disconnectedAt);
}

/// One end of a line that sends the time, and keeps the worst delay that it hears.
struct Talker : Transport::Listener {
    explicit Talker(Transport transport) : transport(std::move(transport)) {}

    void OnConnected(PeerId peer) override { peers.push_back(peer); }
    void OnPacket(PeerId, ByteView packet, Delivery delivery) override {
        Millis sent;
        std::memcpy(&sent, packet.data(), sizeof sent);
        worstDelay = std::max(worstDelay, Clock::Now() - sent);
        if (delivery == Delivery::Reliable) heardReliable.push_back(sent);
    }
    void OnDisconnected(PeerId peer, DisconnectCause) override {
        std::erase(peers, peer);
        ++losses;
        lostAt = Clock::Now();
    }

    /// Sends what the flags ask for, once the connection's news is in.
    void Talk(bool reliably, bool unreliably = false, uint8_t fill = 0) {
        transport.Poll(*this);
        const Millis time = Clock::Now();
        Bytes stamp(40, fill);
        std::memcpy(stamp.data(), &time, sizeof time);
        for (const PeerId peer : peers) {
            if (reliably) transport.Send(peer, stamp, Delivery::Reliable);
            if (unreliably) transport.Send(peer, stamp, Delivery::Unreliable);
        }
        transport.Flush();
    }

    Transport transport;
    std::vector<PeerId> peers;
    Millis worstDelay = 0;
    std::vector<Millis> heardReliable;  ///< the send times of what arrived reliably
    int losses = 0;
    Millis lostAt = 0;
};

/// A client talking to a server through a lossy link, on the protocol's clock, in frames of 16 ms.
class ALossyLine : public testing::Test {
protected:
    ALossyLine() { Clock::Simulate(now); }

    void Connect() {
        while ((client.peers.empty() || server.peers.empty()) && now < Transport::kConnectTimeout) Frame(false, false);
        ASSERT_FALSE(client.peers.empty());
    }

    void Frame(bool reliably, bool unreliably, uint8_t fill = 0) {
        Clock::Simulate(now += 16);
        line.Pump(server.transport.Port());
        client.Talk(reliably, unreliably, fill);
        server.Talk(reliably, unreliably, fill);
    }

    Millis now = 1;
    Talker server{Transport::Listen({"127.0.0.1", 0})};
    LossyLink line{{.delayMs = 150, .loss = 0.1f}, 19};
    Talker client{Transport::Dial(line.Address())};
};

// Over a line that loses a tenth of the datagrams each way, some reliable packet now and then is lost several times
// in a row. Neither the packets held behind it at the other end nor a doubling wait between its resends may end
// the connection or hold the line up for long.
TEST_F(ALossyLine, KeepsTwoEndsThatTalkOnlyReliablyTogetherAndHoldsNoPacketUpForLong) {
    for (int frame = 1; now < 10 * 60'000; ++frame) Frame(frame % 6 == 0, false);
    EXPECT_EQ(client.losses + server.losses, 0) << "the connection was lost";
    EXPECT_EQ(client.peers.size(), 1);
    EXPECT_LT(std::max(client.worstDelay, server.worstDelay), 5000);
}

// A reliable packet alone on its way, as a round's last kill among the streams, sent into outages of one and a half
// to two and a half seconds: once its resends are a second apart, one follows within a second of the line's return.
TEST_F(ALossyLine, SendsALonePacketAgainWithinASecondOfTheLinesReturn) {
    line.quality.loss = 0;
    Connect();
    Millis worstWait = 0;
    for (Millis outage = 1500; outage <= 2500; outage += 50) {
        for (const Millis settled = now + 1000; now < settled;) Frame(false, true);
        const Millis sent = now + 16;
        line.quality.loss = 1;
        Frame(true, true);
        while (now < sent + outage) Frame(false, true);
        line.quality.loss = 0;
        const Millis back = now;
        server.heardReliable.clear();
        while (server.heardReliable.empty() && now < back + 5000) Frame(false, true);
        ASSERT_EQ(server.heardReliable, std::vector{sent}) << "after an outage of " << outage << " ms";
        worstWait = std::max(worstWait, now - back);
    }
    EXPECT_EQ(client.losses + server.losses, 0);
    // a second, the way over and a frame's slack
    EXPECT_LE(worstWait, 1000 + 150 + 50);
}

// A packet that never gets through holds up everything after it, while the other end acknowledges all that does.
TEST_F(ALossyLine, EndsAConnectionOnWhichAReliablePacketHasNotGotThroughFor20Seconds) {
    line.quality.loss = 0;
    Connect();
    static constexpr uint8_t kDoomed = 0xd0;
    line.blocks = [](ByteView datagram) {
        return std::ranges::search(datagram, std::vector<uint8_t>(16, kDoomed)).size() > 0;
    };
    const Millis sent = now + 16;
    Frame(true, true, kDoomed);
    for (int frame = 1; client.losses == 0 && now < sent + 60'000; ++frame) Frame(frame % 6 == 0, true);
    ASSERT_EQ(client.losses, 1) << "the client waits for good";
    EXPECT_GE(client.lostAt - sent, 18'000);
    EXPECT_LE(client.lostAt - sent, 25'000);
}

/// A real server on the protocol's clock under a flood of connects from one socket.
class AFlood : public TheDiallingEnd {
protected:
    static constexpr int kConnects = 5000;

    Log::Capture log;
    Flood flood;
};

TEST_F(AFlood, LeavesRoomForOthersAndIsLoggedWithItsAddress) {
    ASSERT_TRUE(flood.IsOpen());
    const Millis flooded = now;
    // in bursts that the server's receive buffer takes whole, while the player from 127.0.0.1 dials
    for (int sent = 0; sent < kConnects; sent += 250) {
        flood.Connect(server.transport.Port(), 250);
        Run(16);
    }
    while (!(client.connected && server.connected) && now < flooded + Transport::kConnectTimeout) Run(16);
    EXPECT_TRUE(client.connected && server.connected) << "a player from another address was locked out";
    EXPECT_LE(now - flooded, 1000);
    EXPECT_EQ(log.Count("[Transport] Refused"), 1);
    EXPECT_TRUE(log.Contains("from 127.0.0.2, which holds 64 connections"));

    // A flood that goes on is logged again, but not for every connect.
    for (const Millis end = now + 12'000; now < end;) {
        flood.Connect(server.transport.Port(), 50);
        Run(100);
    }
    EXPECT_GE(log.Count("[Transport] Refused"), 2);
    EXPECT_LE(log.Count("[Transport] Refused"), 4);
    EXPECT_FALSE(client.disconnectedAt);
}

// Sixteen addresses, each under its own bound, fill the half-open places of all, and go on at 5,000 connects a second:
// a player from another address still gets through, at once, and the flood is logged.
TEST_F(AFlood, FromManyAddressesLeavesRoomForAPlayerFromAnother) {
    std::vector<std::unique_ptr<Flood>> floods;
    for (int from = 1; from <= 16; ++from) {
        floods.push_back(std::make_unique<Flood>(fmt::format("127.0.1.{}", from).c_str()));
        ASSERT_TRUE(floods.back()->IsOpen());
    }
    const auto frame = [&](End& player) {
        for (const auto& flood : floods) flood->Connect(server.transport.Port(), 5);
        Clock::Simulate(now += 16);
        player.Poll();
        server.Poll();
    };
    for (const Millis filled = now + 1000; now < filled;) frame(client);
    End late{Transport::Dial({"127.0.0.1", server.transport.Port()})};
    const Millis dialled = now;
    while (late.heard.empty() && now < dialled + Transport::kConnectTimeout) frame(late);
    EXPECT_EQ(late.heard, (Bytes{1, 2, 3})) << "a player from another address was locked out";
    EXPECT_LE(now - dialled, 500);
    EXPECT_TRUE(log.Contains("half-open connections go since the last report, the oldest each time"));

    // Once in, the flood does not put him out.
    for (const Millis end = now + 6000; now < end;) frame(late);
    EXPECT_FALSE(late.disconnectedAt);
}

TEST_F(AFlood, HasItsHalfOpenConnectionsDroppedSoon) {
    Flood ours{"127.0.0.1"};
    for (int sent = 0; sent < kConnects; sent += 250) {
        ours.Connect(server.transport.Port(), 250);
        Run(16);
    }
    Run(Transport::kHalfOpenPatience + 500);
    // Were the flood's connects still held, a player from its address would be refused.
    End late{Transport::Dial({"127.0.0.1", server.transport.Port()})};
    const Millis dialled = now;
    while (!late.connected && now < dialled + 2000) {
        Clock::Simulate(now += 16);
        late.Poll();
        server.Poll();
    }
    EXPECT_TRUE(late.connected) << "the half-open connections were held for longer than "
                                << Transport::kHalfOpenPatience << " ms";
}

}  // namespace
}  // namespace qh::protocol
