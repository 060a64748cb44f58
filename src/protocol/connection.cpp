/*
 * Keeps a client's connection to the server: it answers the challenge, waits for the welcome, then
 * passes packets both ways. Poll lets the transport call back into OnPacket and OnDisconnected;
 * received packets wait in the inbox for Receive, sent ones in the outbox for Flush. One mutex
 * guards this state, and it has to be recursive, since Close calls Flush and callbacks call Close
 * with the lock held. If the owner stops polling, a background thread keeps the connection going
 * for a limited time.
 */
#include "protocol/connection.h"

#include <atomic>
#include <condition_variable>

#include "engine/base/text/log.h"

namespace qh::protocol {
namespace {

constexpr PeerId kServer = 0;
constexpr Millis kStall = 100;
// While nobody takes packets, unreliable ones go stale and are dropped; too many reliable ones end the connection.
constexpr size_t kMaxUnreliableBacklog = 256 * 1024;
constexpr size_t kMaxBacklog = 64 * 1024 * 1024;

std::atomic<uint64_t> totalSentBytes = 0;

}  // namespace

Connection::Connection(ConnectionOptions given) : options(std::move(given)) {
    try {
        transport.emplace(Transport::Dial(options.server));
    } catch (const std::runtime_error& error) {
        Log::Error("Cannot reach the server at {}: {}", options.server.ToString(), error.what());
        // The transport stays empty after a failed dial, so every use of it must be ruled out by
        // the state first.
        state = State::Closed;
        cause = DisconnectCause::ExceptionOnConnect;
        return;
    }
    // Simulated time moves only by calls, so it cannot measure a stall.
    if (options.backgroundTimeout > 0 && !Clock::IsSimulated()) {
        keepAlive = std::jthread([this](std::stop_token stop) { KeepAlive(stop); });
    }
}

Connection::~Connection() {
    Flush();
}

void Connection::Poll() {
    const std::lock_guard lock(mutex);
    // Tells KeepAlive that the owner is still polling.
    lastPoll = Clock::Now();
    if (state != State::Closed) transport->Poll(*this);
}

std::optional<Packet> Connection::Receive() {
    Packet packet;
    if (!Receive(packet)) return std::nullopt;
    return packet;
}

bool Connection::Receive(Packet& packet) {
    const std::lock_guard lock(mutex);
    if (inboxHead == inboxEnd) return false;
    Packet& slot = inbox[inboxHead++];
    // The slot gets the caller's old buffer in exchange, to be reused by a later packet.
    std::swap(packet, slot);
    inboxBytes -= packet.bytes.size();
    if (inboxHead == inboxEnd) inboxHead = inboxEnd = 0;
    return true;
}

void Connection::Send(ByteView message, Delivery delivery) {
    const std::lock_guard lock(mutex);
    // Messages sent during the handshake are accepted and wait in the outbox until the connection
    // is ready.
    if (state == State::Closing || state == State::Closed) return;
    if (message.size() > Transport::kMaxRequestSize) {
        return Log::Error("Dropped a message of {} bytes, which is more than the server takes", message.size());
    }
    outbox.Add(message, delivery);
    totalSentBytes += message.size();
    sentBytes += message.size();
}

void Connection::Flush() {
    const std::lock_guard lock(mutex);
    if (state != State::Ready) return;
    outbox.Drain([this](ByteView packet, Delivery delivery) { transport->Send(kServer, packet, delivery); });
    transport->Flush();
}

void Connection::Close(DisconnectCause why) {
    const std::lock_guard lock(mutex);
    if (state == State::Closing || state == State::Closed) return;
    // Must precede the change of state, because Flush does nothing outside Ready.
    Flush();
    state = State::Closing;
    // Later calls return early, so the first reason stands.
    cause = why;
    transport->Close(kServer, why);
}

Connection::State Connection::GetState() const {
    const std::lock_guard lock(mutex);
    return state;
}

DisconnectCause Connection::Cause() const {
    const std::lock_guard lock(mutex);
    return cause;
}

uint64_t Connection::TotalSentBytes() {
    return totalSentBytes;
}

uint64_t Connection::SentBytes() const {
    const std::lock_guard lock(mutex);
    return sentBytes;
}

uint64_t Connection::ReceivedBytes() const {
    const std::lock_guard lock(mutex);
    return receivedBytes;
}

void Connection::OnConnected(PeerId) {}

void Connection::OnPacket(PeerId, ByteView packet, Delivery delivery) {
    if (state == State::Ready) return Keep(packet, delivery);
    // The handshake runs on reliable packets alone; others that arrive before Ready are dropped.
    if (delivery != Delivery::Reliable) return;
    if (state == State::Connecting) return AnswerChallenge(packet);
    if (state == State::Authenticating) ReadWelcome(packet);
}

void Connection::OnDisconnected(PeerId, DisconnectCause given) {
    if (state == State::Connecting && given == DisconnectCause::None) {
        Log::Error("Cannot reach the server at {}: it does not answer", options.server.ToString());
        cause = DisconnectCause::ExceptionOnConnect;
    } else if (state != State::Closing) {
        // While closing, the cause given to Close is kept. Otherwise a loss without a reason
        // counts as a time-out.
        cause = given == DisconnectCause::None ? DisconnectCause::ClientTimeout : given;
    }
    state = State::Closed;
}

void Connection::AnswerChallenge(ByteView packet) {
    const auto challenge = Decode<Challenge>(packet);
    if (!challenge || challenge->version != kProtocolVersion) {
        Log::Error("The server at {} speaks another version of the protocol", options.server.ToString());
        return Close(DisconnectCause::ExceptionOnConnect);
    }
    Hello hello{.service = options.service, .claimedUser = options.claimedUser};
    // Without a key the hello goes out with no proof filled in.
    if (options.key) hello.proof = options.key->Answer(*challenge, options.service);
    transport->Send(kServer, Encode(hello), Delivery::Reliable);
    state = State::Authenticating;
}

void Connection::ReadWelcome(ByteView packet) {
    Decoder decoder(packet);
    if (!decoder.Next<Welcome>()) return Close(DisconnectCause::Exception);
    state = State::Ready;
    // Data may follow the welcome in the same packet; it becomes the first packet in the inbox.
    if (!decoder.AtEnd()) Keep(decoder.Rest(), Delivery::Reliable);
}

void Connection::Keep(ByteView packet, Delivery delivery) {
    receivedBytes += packet.size();
    // Dropped packets are already counted as received. The limit is tested before adding, so the
    // backlog can pass it by one packet.
    if (delivery == Delivery::Unreliable && inboxBytes > kMaxUnreliableBacklog) return;
    if (inboxBytes > kMaxBacklog) return Close(DisconnectCause::Exception);
    // With head 3, end 5 and five slots, the two waiting packets move to 0 and 1, and three used
    // slots follow for reuse. The inbox grows only when no slot has been taken.
    if (inboxEnd == inbox.size() && inboxHead > 0) {
        // The taken slots move to the back, buffers and all.
        std::rotate(inbox.begin(), inbox.begin() + ptrdiff_t(inboxHead), inbox.begin() + ptrdiff_t(inboxEnd));
        inboxEnd -= inboxHead;
        inboxHead = 0;
    }
    if (inboxEnd == inbox.size()) inbox.emplace_back();
    Packet& slot = inbox[inboxEnd++];
    slot.bytes.assign(packet.begin(), packet.end());
    slot.delivery = delivery;
    inboxBytes += packet.size();
}

// Holds the lock except while waiting. After 100 ms without a Poll it flushes and polls in the
// owner's place, and past backgroundTimeout it closes the connection.
void Connection::KeepAlive(std::stop_token stop) {
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    while (!stop.stop_requested() && state != State::Closed) {
        const Millis stalled = Clock::Now() - lastPoll;
        if (stalled > options.backgroundTimeout) Close(DisconnectCause::ClientTimeout);
        if (stalled >= kStall) {
            Flush();
            // Calls the transport directly, because Connection::Poll would renew lastPoll and the
            // stall would never reach the time-out.
            transport->Poll(*this);
        }
        // Nothing notifies this condition; the wait ends after 100 ms or at once when a stop is
        // requested, so destruction is not held up.
        never.wait_for(lock, stop, std::chrono::milliseconds(kStall), [] { return false; });
    }
}

}  // namespace qh::protocol
