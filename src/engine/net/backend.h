#pragma once

#include <memory>
#include <optional>
#include <string>

#include "protocol/address.h"
#include "protocol/handshake.h"

namespace qh::protocol {
class Connection;
}

/// What the game, voice and online connections share: the server, this installation's key, and the kind of time.
namespace qh::Backend {

struct Settings {
    std::string server;     ///< "HOST:PORT"; without one, a server starts inside the process when first needed
    bool realTime = false;  ///< otherwise time-outs and the inner server follow the frames
};

/// For the host and the test rigs, before the first connection.
void Configure(const Settings& settings);

protocol::Address ServerAddress();

/// Who this installation is to every server; 0, a guest, when its key can be neither read nor made.
protocol::UserId User();

struct Dialing {
    protocol::ServiceKind service = protocol::ServiceKind::Game;
    std::optional<protocol::Address> address;  ///< in place of the configured server
    std::string claimedUser;
    float backgroundTimeoutSecs = 60.0f;
};

/// The caller polls it after the frame's first network dispatch system, which is the backend's own.
std::unique_ptr<protocol::Connection> Connect(const Dialing& dialing);
/// Takes over a connection that is no longer wanted, and closes it once all that was sent has arrived.
void HangUp(std::unique_ptr<protocol::Connection> connection);

/// The size of all messages sent so far, without the transport's headers and resends.
uint64_t SentBytes();
/// All that has gone on the wire so far, from every transport of this process (a server's in it too): every datagram
/// with its headers, resends and keep-alives included.
uint64_t SentDatagramBytes();

/// Part of InstallNet.
void Install();

}  // namespace qh::Backend
