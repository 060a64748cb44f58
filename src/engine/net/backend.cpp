/*
 * Keeps what connections share: the signing key, the clock and, when no server is named, a server
 * inside this process. Configure stores the settings that the rest reads. On each frame Step sets
 * a simulated clock first, then runs the inner server and polls the connections that are closing,
 * so that both work with the new time. Stop does this for the last time and then takes everything
 * down.
 */
#include "engine/net/backend.h"

#include <thread>

#include "engine/base/system/files.h"
#include "engine/base/text/log.h"
#include "engine/scene/frame.h"
#include "engine/scene/time.h"
#include "protocol/connection.h"
#include "protocol/transport.h"
#include "server/server.h"

namespace qh::Backend {
namespace {

using protocol::Connection;

constexpr protocol::Millis kFarewellTimeout = 1000;
/// The inner server listens on loopback alone, for this process and the few others that a player starts beside it,
/// and would otherwise walk thousands of empty slots on every frame.
constexpr size_t kInnerConnections = 64;

/// A damaged database must not keep anyone from playing.
server::Server StartServer() {
    try {
        return server::Server({.dataDir = Files::DataDir() / "server", .connections = kInnerConnections});
    } catch (const std::runtime_error& error) {
        Log::Error("[Server] Scores and achievements will not be kept: {}", error.what());
        return server::Server({.connections = kInnerConnections});
    }
}

/// The server of a player who names none. On real time it has a thread, so that a long frame does not stall it.
class InnerServer {
public:
    explicit InnerServer(bool realTime) : server(StartServer()) {
        if (realTime) thread = std::jthread([this] { server.Run(stop); });
    }
    // Members are destroyed in reverse order, so the jthread joins first, while `stop` and
    // `server` still exist. Without the flag set here, that join would wait for a Run that has no
    // reason to return.
    ~InnerServer() { stop = true; }

    protocol::Address Address() const { return server.ListenAddress(); }
    void Step() {
        // With a thread running, the server is stepped there, and stepping it here as well would
        // race.
        if (!thread.joinable()) server.Step();
    }

private:
    server::Server server;
    std::atomic<bool> stop = false;
    std::jthread thread;
};

Settings settings;
std::optional<InnerServer> inner;
std::vector<std::unique_ptr<Connection>> closing;

// Tried once in a process. A failure is remembered too, so the installation stays a guest until
// the next start.
const std::optional<protocol::SigningKey>& Key() {
    static const auto key = []() -> std::optional<protocol::SigningKey> {
        try {
            return protocol::SigningKey::LoadOrCreate(Files::DataDir() / "identity.key");
        } catch (const std::runtime_error& error) {
            Log::Error("[Network] Playing as a guest: {}", error.what());
            return std::nullopt;
        }
    }();
    return key;
}

void SyncClock() {
    if (!settings.realTime) protocol::Clock::Simulate(protocol::Millis(Time::PreciseReal() * 1000.0));
}

void Step() {
    SyncClock();
    if (inner) inner->Step();
    for (const auto& connection : closing) connection->Poll();
    std::erase_if(closing, [](const auto& connection) { return connection->GetState() == Connection::State::Closed; });
}

void Stop() {
    Step();
    const protocol::Millis end = protocol::Clock::Now() + kFarewellTimeout;
    // Only real time allows a wait, of up to 1000 ms, in which closing connections can still
    // deliver what was sent. Otherwise the one Step above is all they get.
    while (settings.realTime && !closing.empty() && protocol::Clock::Now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        Step();
    }
    // The connections go before the server that they may be talking to.
    closing.clear();
    inner.reset();
}

}  // namespace

void Configure(const Settings& given) {
    settings = given;
}

protocol::Address ServerAddress() {
    if (!settings.server.empty()) return protocol::Address::Parse(settings.server).value();
    SyncClock();
    if (!inner) inner.emplace(settings.realTime);
    return inner->Address();
}

protocol::UserId User() {
    return Key() ? Key()->User() : 0;
}

std::unique_ptr<Connection> Connect(const Dialing& dialing) {
    SyncClock();
    // ServerAddress is called only when the dialing names no address, so a connection to elsewhere
    // does not start the inner server.
    return std::make_unique<Connection>(protocol::ConnectionOptions{
        .server = dialing.address ? *dialing.address : ServerAddress(),
        .service = dialing.service,
        .key = Key(),
        .claimedUser = dialing.claimedUser,
        .backgroundTimeout = protocol::Millis(dialing.backgroundTimeoutSecs * 1000.0f),
    });
}

void HangUp(std::unique_ptr<Connection> connection) {
    if (!connection) return;
    connection->Close();
    // From here on Step polls it, and drops it once it reports Closed.
    closing.push_back(std::move(connection));
}

uint64_t SentBytes() {
    return Connection::TotalSentBytes();
}

uint64_t SentDatagramBytes() {
    return protocol::Transport::TotalDatagramBytes();
}

void Install() {
    Frame::Add(Phase::NetworkDispatch, Step);
    Frame::Add(Phase::Shutdown, Stop);
}

}  // namespace qh::Backend
