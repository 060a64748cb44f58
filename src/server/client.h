#pragma once

#include <string>
#include <string_view>

#include "protocol/clock.h"
#include "protocol/handshake.h"
#include "protocol/outbox.h"
#include "server/quotas.h"

namespace qh::server {

class Service;

/// One connection, as the services see it. It touches no socket: the Server empties its outbox.
class Client {
public:
    explicit Client(std::string address) : address(std::move(address)) {}

    /// 0 for a guest.
    protocol::UserId User() const { return user; }
    /// For the log.
    std::string Name() const;

    void Send(protocol::ByteView message, protocol::Delivery delivery = protocol::Delivery::Reliable);
    /// Logs a request that the server would not carry out.
    void Refuse(std::string_view what);
    /// Ends the connection. The service hears of it later, never inside this call.
    void Expel(protocol::DisconnectCause cause, std::string_view why);
    /// Why the client was expelled, or None.
    protocol::DisconnectCause Expulsion() const { return expulsion; }
    bool IsExpelled() const { return expulsion != protocol::DisconnectCause::None; }

    /// Counts work against the client's rate, and expels it when that is used up. False once it is expelled.
    bool Spend(size_t bytes);

    /// Passes each message of the packet to `handle`, within the client's rate. Garbage expels the client.
    template <class Message>
    void ForEachMessage(protocol::ByteView packet, auto&& handle) {
        protocol::Decoder decoder(packet);
        while (!decoder.AtEnd() && Spend(quota::kMessageCost)) {
            const auto message = decoder.Next<Message>();
            if (!message) return Expel(protocol::DisconnectCause::Exception, "it sent a malformed message");
            handle(*message);
        }
    }

    protocol::Outbox outbox;

private:
    friend class Gateway;

    std::string address;
    protocol::Challenge challenge;
    protocol::UserId user = 0;
    Service* service = nullptr;  ///< from the handshake until the client is released
    protocol::DisconnectCause expulsion = protocol::DisconnectCause::None;
    protocol::Millis connectedAt = protocol::Clock::Now();
    protocol::Millis refilledAt = connectedAt;
    size_t allowance = quota::kBurstBytes;
    int refusals = 0;
};

}  // namespace qh::server
