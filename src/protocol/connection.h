#pragma once

#include <mutex>
#include <thread>

#include "protocol/identity.h"
#include "protocol/outbox.h"
#include "protocol/transport.h"

namespace qh::protocol {

struct ConnectionOptions {
    Address server;
    ServiceKind service = ServiceKind::Game;
    std::optional<SigningKey> key;  ///< without one, the client is a guest
    std::string claimedUser;
    /// On real time, a thread keeps the connection up for this long after the last Poll. With 0 there is no thread.
    Millis backgroundTimeout = 60'000;
};

struct Packet {
    Bytes bytes;  ///< one or more whole messages
    Delivery delivery = Delivery::Reliable;
};

/// A client's connection to one service of a server, from the handshake on.
class Connection : Transport::Listener {
public:
    enum class State { Connecting, Authenticating, Ready, Closing, Closed };

    explicit Connection(ConnectionOptions options);
    virtual ~Connection();

    /// Reads the socket and minds the time-outs. Call it every frame.
    void Poll();
    /// The oldest packet not yet taken. What arrived before the connection closed can still be taken.
    std::optional<Packet> Receive();
    /// The same into `packet`, whose old buffer the connection keeps for a later one; once warm, nothing is allocated.
    bool Receive(Packet& packet);

    /// Queues an encoded message until the first Flush that finds the connection ready.
    void Send(ByteView message, Delivery delivery = Delivery::Reliable);
    void Flush();
    /// Closes once everything sent so far has arrived; keep polling until then.
    void Close(DisconnectCause why = DisconnectCause::DisconnectByClientLogic);

    State GetState() const;
    DisconnectCause Cause() const;

    /// The size of all messages that the process has sent, without the transport's headers and resends.
    static uint64_t TotalSentBytes();
    /// The same for this connection alone, and what it has received, both without the transport's headers.
    uint64_t SentBytes() const;
    uint64_t ReceivedBytes() const;

private:
    void OnConnected(PeerId peer) override;
    void OnPacket(PeerId peer, ByteView packet, Delivery delivery) override;
    void OnDisconnected(PeerId peer, DisconnectCause given) override;

    void AnswerChallenge(ByteView packet);
    void ReadWelcome(ByteView packet);
    void Keep(ByteView packet, Delivery delivery);
    void KeepAlive(std::stop_token stop);

    const ConnectionOptions options;
    mutable std::recursive_mutex mutex;  ///< guards all below from the keep-alive thread
    std::optional<Transport> transport;
    State state = State::Connecting;
    DisconnectCause cause = DisconnectCause::None;
    Outbox outbox;
    /// Taken from `inboxHead` up to `inboxEnd`; the slots after that keep their buffers for the next packets.
    std::vector<Packet> inbox;
    size_t inboxHead = 0;
    size_t inboxEnd = 0;
    size_t inboxBytes = 0;
    uint64_t sentBytes = 0;
    uint64_t receivedBytes = 0;
    Millis lastPoll = Clock::Now();
    std::jthread keepAlive;
};

}  // namespace qh::protocol
