#include "protocol/transport.h"

#include "engine/base/recycler.h"
#include "engine/base/text/log.h"

#include <enet/enet.h>
#include <enet/time.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <unordered_map>
#include <utility>

namespace qh::protocol {
namespace {

constexpr size_t kChannels = 2;  // one for each Delivery
constexpr size_t kMaxNoticeSize = 1024 * 1024;
constexpr int kServerSocketBuffer = 4 * 1024 * 1024;
constexpr Millis kKeepAliveInterval = 200;
// A longer gap between two polls is this end's own stall, and is not held against the other end.
constexpr Millis kLongestPoll = 500;
constexpr Millis kClosingPatience = 5000;
constexpr enet_uint32 kAssumedRoundTripMs = 250;
constexpr enet_uint32 kGiveUpResendingMs = 20'000;
// ENet doubles a reliable packet's wait before each resend; on a lossy line a few losses in a row would then hold
// everything behind it for many seconds, and leave it unanswered at the give-up. We wait no longer than this, or
// than two round trips.
constexpr enet_uint32 kLongestResendWaitMs = 1000;
// With the waits bounded, ENet's own give-up never comes while the other end acknowledges the packets behind a
// stuck one: a packet that this many sends, some 20 s of trying (more on round trips of over half a second), have not
// got through ends the connection instead.
constexpr enet_uint16 kMostSends = 21;
constexpr uint64_t kUdpIpHeaderBytes = 28;
// The flood of refused connects is logged at most this often.
constexpr Millis kFloodReportInterval = 5000;
constexpr Millis kNever = -1;

bool HalfOpen(const ENetPeer& peer) {
    return peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || peer.state == ENET_PEER_STATE_CONNECTION_PENDING ||
           peer.state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
}

bool Held(const ENetPeer& peer) {
    return peer.state != ENET_PEER_STATE_DISCONNECTED && peer.state != ENET_PEER_STATE_ZOMBIE;
}

/// Whether a datagram starts a connection: ENet's header names no peer yet, and its first command is a connect.
bool IsConnect(const enet_uint8* data, size_t length) {
    if (length < 2) return false;
    const enet_uint16 header = enet_uint16(data[0] << 8 | data[1]);
    const enet_uint16 peer = header & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
    if (peer != ENET_PROTOCOL_MAXIMUM_PEER_ID) return false;
    const size_t commandAt = header & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? 4 : 2;
    return length > commandAt && (data[commandAt] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
}

std::atomic<uint64_t> datagramBytes = 0;

/// ENet makes and frees a record for every command, acknowledgement and packet, keep-alives too; recycled, a quiet
/// connection asks the system for nothing.
ENetHost* CreateHost(const ENetAddress* address, size_t peerCount) {
    static const bool initialized = [] {
        const ENetCallbacks callbacks{.malloc = Recycler::Take, .free = Recycler::Give, .no_memory = nullptr};
        return enet_initialize_with_callbacks(ENET_VERSION, &callbacks) == 0;
    }();
    return initialized ? enet_host_create(address, peerCount, kChannels, 0, 0) : nullptr;
}

struct PeerState {
    bool watched = false;
    Millis patience = 0;  // left before the peer counts as lost
    Millis lastUnreliableSent = 0;
    bool closing = false;
    bool dialled = false;
    size_t backlog = 0;
    Millis halfOpenSince = kNever;
};

ENetAddress Resolve(const Address& address) {
    ENetAddress resolved{.port = address.port};
    if (enet_address_set_host(&resolved, address.host.c_str()) != 0) {
        throw std::runtime_error(fmt::format("unknown host \"{}\"", address.host));
    }
    return resolved;
}

void SyncClock() {
    // ENet reads time 0 as "never".
    if (Clock::IsSimulated()) enet_time_set(enet_uint32(Clock::Now() + 1));
}

// Only once connected: until then both ends must agree on the throttle.
void Tune(ENetPeer& peer) {
    peer.packetThrottleDeceleration = 0;  // or ENet drops unreliable packets whenever the round trip wavers
    enet_peer_timeout(&peer, 0, kGiveUpResendingMs, kGiveUpResendingMs);
}

/// ENet's header asks us to leave a peer's fields alone, but offers no bound on its resend back-off. The wait of a
/// sent command is read afresh at each check, so bounding it there is safe; the time of the peer's next check was
/// taken from the doubled wait, and comes forward to the earliest bounded one. False once a command has been sent once
/// too often.
bool BoundResendWaits(ENetPeer& peer) {
    const enet_uint32 longest = std::max(kLongestResendWaitMs, 2 * peer.roundTripTime);
    ENetList& sent = peer.sentReliableCommands;
    for (ENetListIterator node = enet_list_begin(&sent); node != enet_list_end(&sent); node = enet_list_next(node)) {
        auto& command = *reinterpret_cast<ENetOutgoingCommand*>(node);
        command.roundTripTimeout = std::min(command.roundTripTimeout, longest);
        const enet_uint32 due = command.sentTime + command.roundTripTimeout;
        if (command.sendAttempts > kMostSends) return false;
        if (ENET_TIME_LESS(due, peer.nextTimeout)) peer.nextTimeout = due;
    }
    return true;
}

DisconnectCause ToCause(enet_uint32 data) {
    const bool known = data <= enet_uint32(DisconnectCause::DisconnectByClientLogic);
    return known ? DisconnectCause(data) : DisconnectCause::DisconnectByServerReasonUnknown;
}

}  // namespace

class Transport::Socket {
public:
    Socket(ENetHost* host, size_t maxIncoming, size_t perAddress = Transport::kMostPeers)
        : host(host), peers(host->peerCount), maxIncoming(maxIncoming), perAddress(perAddress) {
        host->maximumPacketSize = kMaxNoticeSize;
        host->maximumWaitingData = 8 * maxIncoming;
        host->duplicatePeers = perAddress;
        host->intercept = Intercept;
    }

    ~Socket() {
        for (size_t id = 0; id < peers.size(); ++id) {
            if (peers[id].watched) Abandon(PeerId(id), DisconnectCause::DisconnectByServerReasonUnknown);
        }
        enet_host_destroy(host);
    }

    void Watch(PeerId id, Millis patience) {
        peers[id].watched = true;
        peers[id].closing = false;
        peers[id].patience = patience;
        slotsUsed = std::max(slotsUsed, PeerId(id + 1));
    }

    void Poll(Listener& listener) {
        const Millis now = Clock::Now();
        const Millis elapsed = std::clamp<Millis>(now - lastPoll, 0, kLongestPoll);
        lastPoll = now;

        // A service reads a bounded number of datagrams, and the bound on services keeps a flood from holding us here.
        ENetEvent event;
        polling = this;
        CountHeld();
        for (int services = 0; services < 64; ++services) {
            SyncClock();
            const enet_uint32 receivedBefore = host->totalReceivedPackets;
            const bool any = enet_host_service(host, &event, 0) > 0;
            if (!any && host->totalReceivedPackets == receivedBefore) break;
            if (any) Report(event, listener);
            while (enet_host_check_events(host, &event) > 0) Report(event, listener);
        }
        polling = nullptr;
        for (PeerId id = 0; id < slotsUsed; ++id) CheckSilence(id, elapsed, listener);
        DropStaleHalfOpen(now);
        ReportFlood(now);
        CountSent();
    }

    void Flush() {
        SyncClock();
        enet_host_flush(host);
        CountSent();
    }

    void Send(PeerId id, ByteView bytes, Delivery delivery) {
        const enet_uint32 flags = delivery == Delivery::Reliable
                                      ? ENET_PACKET_FLAG_RELIABLE
                                      : ENET_PACKET_FLAG_UNSEQUENCED | ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
        PeerState& peer = peers[id];
        // A reliable packet can wait at the other end behind an earlier one that is being resent, and tells it
        // nothing until then: only unreliable ones keep the line alive.
        if (delivery == Delivery::Unreliable) peer.lastUnreliableSent = lastPoll;
        peer.backlog += bytes.size();
        packet->userData = &peer;
        packet->freeCallback = [](ENetPacket* done) {
            static_cast<PeerState*>(done->userData)->backlog -= done->dataLength;
        };
        if (enet_peer_send(&host->peers[id], enet_uint8(delivery), packet) != 0) enet_packet_destroy(packet);
    }

    void Close(PeerId id, DisconnectCause cause) {
        if (!peers[id].watched || peers[id].closing) return;
        peers[id].closing = true;
        peers[id].patience = kClosingPatience;
        SyncClock();
        enet_peer_disconnect_later(&host->peers[id], enet_uint32(cause));
    }

    ENetHost* host;
    std::vector<PeerState> peers;

private:
    /// Called by ENet for each datagram it reads while this socket polls. Drops a connect that would go beyond the
    /// bounds, before ENet gives it a slot and answers it.
    static int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent*) {
        Socket* socket = polling;
        if (!socket || socket->host != host || !IsConnect(host->receivedData, host->receivedDataLength)) return 0;
        return socket->Admits(host->receivedAddress) ? 0 : 1;
    }

    /// Counts what is held before ENet reads a batch of datagrams, so that a flood costs a look-up per connect.
    /// The entries of addresses still held are counted again in place, and only those of addresses no longer held are
    /// dropped, so that a poll of the same connections asks for no memory.
    void CountHeld() {
        for (auto& [address, count] : heldFrom) count = 0;
        halfOpenHeld = 0;
        for (size_t id = 0; id < host->peerCount; ++id) {
            const ENetPeer& peer = host->peers[id];
            if (!Held(peer)) continue;
            ++heldFrom[peer.address.host];
            if (HalfOpen(peer)) ++halfOpenHeld;
        }
        std::erase_if(heldFrom, [](const auto& entry) { return entry.second == 0; });
    }

    bool Admits(const ENetAddress& from) {
        size_t& fromThere = heldFrom[from.host];
        if (fromThere < perAddress && halfOpenHeld >= Transport::kMostHalfOpen && GiveUpOldestHalfOpen()) {
            ++displaced;
            displacedFor = from;
        }
        if (fromThere < perAddress && halfOpenHeld < Transport::kMostHalfOpen) {
            // A connect sent again is counted again: that errs on the side of refusing, until the next poll.
            ++fromThere;
            ++halfOpenHeld;
            return true;
        }
        ++refused;
        refusedFrom = from;
        refusedHeld = fromThere;
        return false;
    }

    /// A flood from many addresses fills the half-open places however few each address holds; a player's connect
    /// then takes the place of the one held longest, which a connect that is answered leaves long before the flood
    /// has come round to it. False when none is older than this poll.
    bool GiveUpOldestHalfOpen() {
        while (!halfOpenOrder.empty()) {
            const auto [id, since] = halfOpenOrder.front();
            halfOpenOrder.pop_front();
            ENetPeer& peer = host->peers[id];
            if (peers[id].halfOpenSince != since || !HalfOpen(peer)) continue;
            peers[id].halfOpenSince = kNever;
            --heldFrom[peer.address.host];
            --halfOpenHeld;
            enet_peer_reset(&peer);
            return true;
        }
        return false;
    }

    void ReportFlood(Millis now) {
        if (refused + displaced == 0) return;
        if (lastFloodReport != kNever && now - lastFloodReport < kFloodReportInterval) return;
        char from[INET_ADDRSTRLEN] = "";
        if (refused > 0) {
            enet_address_get_host_ip(&refusedFrom, from, sizeof from);
            Log::Warning(
                "[Transport] Refused {} connects since the last report, the last from {}, which holds {} "
                "connections (at most {} from one address, {} half-open in all)",
                refused, from, refusedHeld, perAddress, Transport::kMostHalfOpen);
        }
        if (displaced > 0) {
            enet_address_get_host_ip(&displacedFor, from, sizeof from);
            Log::Warning(
                "[Transport] Let {} half-open connections go since the last report, the oldest each time, for newer "
                "connects, the last from {} (at most {} half-open in all)",
                displaced, from, Transport::kMostHalfOpen);
        }
        refused = displaced = 0;
        lastFloodReport = now;
    }

    /// A connect whose answer is not acknowledged soon is let go: a flood of them would hold slots for half a minute.
    void DropStaleHalfOpen(Millis now) {
        for (size_t id = 0; id < host->peerCount; ++id) {
            ENetPeer& peer = host->peers[id];
            PeerState& state = peers[id];
            if (state.watched || state.dialled || !HalfOpen(peer)) {
                state.halfOpenSince = kNever;
                continue;
            }
            if (state.halfOpenSince == kNever) {
                state.halfOpenSince = now;
                halfOpenOrder.emplace_back(PeerId(id), now);
            }
            BoundResendWaits(peer);
            if (now - state.halfOpenSince > Transport::kHalfOpenPatience) {
                state.halfOpenSince = kNever;
                enet_peer_reset(&peer);
            }
        }
        while (!halfOpenOrder.empty()) {
            const auto [id, since] = halfOpenOrder.front();
            if (peers[id].halfOpenSince == since && HalfOpen(host->peers[id])) break;
            halfOpenOrder.pop_front();
        }
    }

    void Report(const ENetEvent& event, Listener& listener) {
        const PeerId id = event.peer->incomingPeerID;
        PeerState& peer = peers[id];
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                Tune(*event.peer);
                // The dialling end waits on with the patience of its dial: the server finishes its side of the
                // connect only when the answer to its own has reached it, which can take it several tries on a bad
                // line, and says nothing before.
                if (!peer.dialled) Watch(id, kSilenceTimeout);
                listener.OnConnected(id);
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                Receive(id, *event.packet, listener);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                if (std::exchange(peer.watched, false)) listener.OnDisconnected(id, ToCause(event.data));
                break;
            case ENET_EVENT_TYPE_NONE: break;
        }
    }

    void Receive(PeerId id, const ENetPacket& packet, Listener& listener) {
        if (!peers[id].watched || peers[id].closing) return;
        if (packet.dataLength > maxIncoming) return Close(id, DisconnectCause::Exception);

        peers[id].patience = kSilenceTimeout;
        if (packet.dataLength == 0) return;
        const Delivery delivery = packet.flags & ENET_PACKET_FLAG_RELIABLE ? Delivery::Reliable : Delivery::Unreliable;
        listener.OnPacket(id, {packet.data, packet.dataLength}, delivery);
    }

    void CheckSilence(PeerId id, Millis elapsed, Listener& listener) {
        PeerState& peer = peers[id];
        if (!peer.watched) return;
        const bool resending = BoundResendWaits(host->peers[id]);

        peer.patience -= elapsed;
        if (peer.patience < 0 || !resending || host->peers[id].state == ENET_PEER_STATE_DISCONNECTED) {
            Abandon(id, DisconnectCause::ServerTimeout);
            listener.OnDisconnected(id, DisconnectCause::None);
        } else if (lastPoll - peer.lastUnreliableSent >= kKeepAliveInterval) {
            Send(id, {}, Delivery::Unreliable);
        }
    }

    void Abandon(PeerId id, DisconnectCause cause) {
        peers[id].watched = false;
        SyncClock();
        enet_peer_disconnect_now(&host->peers[id], enet_uint32(cause));
    }

    void CountSent() {
        // ENet's counts are of 32 bits, and the differences stay right when they wrap.
        const enet_uint32 data = host->totalSentData - countedData;
        const enet_uint32 datagrams = host->totalSentPackets - countedDatagrams;
        datagramBytes += data + kUdpIpHeaderBytes * datagrams;
        countedData = host->totalSentData;
        countedDatagrams = host->totalSentPackets;
    }

    static inline thread_local Socket* polling = nullptr;

    size_t maxIncoming;
    size_t perAddress;
    PeerId slotsUsed = 0;
    size_t refused = 0;
    ENetAddress refusedFrom{};
    size_t refusedHeld = 0;
    size_t displaced = 0;  // half-open connections let go for newer connects
    ENetAddress displacedFor{};
    std::unordered_map<enet_uint32, size_t> heldFrom;
    size_t halfOpenHeld = 0;
    std::deque<std::pair<PeerId, Millis>> halfOpenOrder;  ///< as each was first seen half-open, with when
    Millis lastFloodReport = kNever;
    Millis lastPoll = Clock::Now();
    enet_uint32 countedData = 0;
    enet_uint32 countedDatagrams = 0;
};

Transport Transport::Listen(const Address& address, size_t peers, size_t perAddress) {
    static_assert(kMostPeers == ENET_PROTOCOL_MAXIMUM_PEER_ID);
    const ENetAddress local = Resolve(address);
    ENetHost* host = CreateHost(&local, std::clamp<size_t>(peers, 1, kMostPeers));
    if (!host) throw std::runtime_error(fmt::format("cannot listen on {}: {}", address.ToString(), strerror(errno)));

    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kServerSocketBuffer);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kServerSocketBuffer);
    return Transport(std::make_unique<Socket>(host, kMaxRequestSize, std::clamp<size_t>(perAddress, 1, kMostPeers)));
}

Transport Transport::Dial(const Address& address) {
    const ENetAddress remote = Resolve(address);
    ENetHost* host = CreateHost(nullptr, 1);
    if (!host) throw std::runtime_error(fmt::format("cannot open a socket: {}", strerror(errno)));

    auto socket = std::make_unique<Socket>(host, kMaxNoticeSize);
    enet_host_connect(host, &remote, kChannels, 0)->roundTripTime = kAssumedRoundTripMs;
    socket->Watch(0, kConnectTimeout);
    socket->peers[0].dialled = true;
    return Transport(std::move(socket));
}

Transport::Transport(std::unique_ptr<Socket> socket) : socket(std::move(socket)) {}
Transport::Transport(Transport&&) noexcept = default;
Transport::~Transport() = default;

void Transport::Poll(Listener& listener) {
    socket->Poll(listener);
}

void Transport::Wait(Millis atMost) {
    enet_uint32 condition = ENET_SOCKET_WAIT_RECEIVE | ENET_SOCKET_WAIT_INTERRUPT;
    enet_socket_wait(socket->host->socket, &condition, enet_uint32(atMost));
}

void Transport::Send(PeerId peer, ByteView packet, Delivery delivery) {
    socket->Send(peer, packet, delivery);
}

void Transport::Flush() {
    socket->Flush();
}

void Transport::Close(PeerId peer, DisconnectCause cause) {
    socket->Close(peer, cause);
}

uint16_t Transport::Port() const {
    return socket->host->address.port;
}

std::string Transport::PeerAddress(PeerId peer) const {
    const ENetAddress& address = socket->host->peers[peer].address;
    char host[INET_ADDRSTRLEN] = "";
    enet_address_get_host_ip(&address, host, sizeof host);
    return Address{host, address.port}.ToString();
}

size_t Transport::Backlog(PeerId peer) const {
    return socket->peers[peer].backlog;
}

uint64_t Transport::TotalDatagramBytes() {
    return datagramBytes;
}

}  // namespace qh::protocol
