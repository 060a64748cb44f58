/*
 * Queues a client's outgoing messages, logs its refusals and meters its traffic. Expelling only
 * records a cause, and the other methods act on that mark: Send then drops messages and Spend
 * returns false.
 */
#include "server/client.h"

#include "engine/base/text/log.h"

namespace qh::server {

using namespace protocol;

std::string Client::Name() const {
    return user != 0 ? fmt::format("user {} at {}", user, address) : fmt::format("a guest at {}", address);
}

void Client::Send(ByteView message, Delivery delivery) {
    if (!IsExpelled()) outbox.Add(message, delivery);
}

void Client::Refuse(std::string_view what) {
    if (refusals == quota::kLoggedRefusals) return;
    const bool last = ++refusals == quota::kLoggedRefusals;
    Log::Warning("[Server] Refused {}: {}{}", Name(), what, last ? " (further refusals go unlogged)" : "");
}

void Client::Expel(DisconnectCause cause, std::string_view why) {
    if (IsExpelled()) return;
    expulsion = cause;
    Log::Warning("[Server] Disconnecting {}: {}", Name(), why);
}

bool Client::Spend(size_t bytes) {
    // The clock is read only when the allowance falls short. A full second earns kBytesPerSecond,
    // but the cap means that a long silence saves up no more than one burst.
    if (bytes > allowance) {
        const Millis now = Clock::Now();
        const size_t earned = size_t(now - refilledAt) * quota::kBytesPerSecond / 1000;
        allowance = std::min(allowance + earned, quota::kBurstBytes);
        refilledAt = now;
    }
    if (bytes > allowance) Expel(DisconnectCause::DisconnectByServerLogic, "it sends too much");
    if (IsExpelled()) return false;
    allowance -= bytes;
    return true;
}

}  // namespace qh::server
