#pragma once

#include <cstdint>

struct _ENetHost;

namespace qh {

/// One UDP socket on another loopback address than the clients', which sends a server connects and never reads the
/// answers: a careless or hostile program. Make it after the server, which sets the transport up.
class Flood {
public:
    explicit Flood(const char* from = "127.0.0.2");
    ~Flood();
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    bool IsOpen() const { return host != nullptr; }
    /// Sends this many connects to the port on 127.0.0.1 at once, each from a fresh slot of the socket, and forgets the
    /// earlier ones.
    void Connect(uint16_t port, int count);
    /// Reads all the answers that have come, for once, and says whether one of its connects has been taken among them.
    bool Connected();

private:
    _ENetHost* host;
};

}  // namespace qh
