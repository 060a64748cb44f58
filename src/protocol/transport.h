#pragma once

#include <memory>
#include <string>

#include "protocol/address.h"
#include "protocol/clock.h"
#include "protocol/delivery.h"
#include "protocol/wire.h"

namespace qh::protocol {

/// A slot of a Transport. It is used again after its connection has ended.
using PeerId = uint16_t;

/// One UDP socket and the connections over it. Each end keeps talking, so that three seconds of silence mean loss.
class Transport {
public:
    static constexpr Millis kSilenceTimeout = 3000;
    /// How long a dialling end waits for the server's first word.
    static constexpr Millis kConnectTimeout = 10'000;
    /// The largest packet that a server takes, in bytes.
    static constexpr size_t kMaxRequestSize = 64 * 1024;

    class Listener {
    public:
        virtual void OnConnected(PeerId peer) = 0;
        virtual void OnPacket(PeerId peer, ByteView packet, Delivery delivery) = 0;
        /// With the cause that the other end gave, or None if it gave none, fell silent or never answered.
        virtual void OnDisconnected(PeerId peer, DisconnectCause cause) = 0;

    protected:
        ~Listener() = default;
    };

    /// The most connections that a Transport can take.
    static constexpr size_t kMostPeers = 4095;
    /// The most connections, open or half-open, that a listening end holds for one IP address: a client has one for
    /// each service, so this is some twenty players behind one router.
    static constexpr size_t kMostPerAddress = 64;
    /// The most half-open connections (the connect taken, its answer not yet acknowledged) held at once, from any
    /// address, and how long each is held.
    static constexpr size_t kMostHalfOpen = 256;
    static constexpr Millis kHalfOpenPatience = 5000;

    /// Takes up to `peers` connections at once, and up to `perAddress` from one IP address; port 0 picks a free one.
    /// Connects beyond either bound, or beyond kMostHalfOpen, are dropped unanswered and logged, at most every few
    /// seconds. Throws std::runtime_error, saying why, if it cannot. Each poll and flush walks every slot, so a server
    /// for a few costs little.
    static Transport Listen(const Address& address, size_t peers = kMostPeers, size_t perAddress = kMostPerAddress);
    /// Starts one connection, as peer 0. Throws std::runtime_error if the host is unknown.
    static Transport Dial(const Address& address);

    Transport(Transport&&) noexcept;
    /// Tells every peer, once and without waiting, that this end has gone.
    ~Transport();

    /// Reports all that has arrived, and who has timed out. Never blocks.
    void Poll(Listener& listener);
    /// Blocks until something arrives or that much real time has passed.
    void Wait(Millis atMost);

    /// Queues a packet until the next Flush or Poll.
    void Send(PeerId peer, ByteView packet, Delivery delivery);
    void Flush();
    /// Ends the connection once all that was sent has arrived. OnDisconnected follows.
    void Close(PeerId peer, DisconnectCause cause);

    uint16_t Port() const;
    std::string PeerAddress(PeerId peer) const;
    /// Bytes sent to this peer that it has not yet acknowledged.
    size_t Backlog(PeerId peer) const;
    /// What all transports of this process, listening and dialling, have put on the wire: every datagram, with its UDP
    /// and IP headers.
    static uint64_t TotalDatagramBytes();

private:
    class Socket;
    explicit Transport(std::unique_ptr<Socket> socket);

    std::unique_ptr<Socket> socket;
};

}  // namespace qh::protocol
