#pragma once

#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <random>

#include "protocol/address.h"
#include "protocol/clock.h"
#include "protocol/wire.h"

namespace qh {

/// Both figures apply in each direction.
struct LinkQuality {
    int delayMs = 0;
    float loss = 0.0f;  ///< the share of datagrams that vanish
};

inline void PrintTo(const LinkQuality& quality, std::ostream* out) {
    *out << quality.delayMs << " ms, " << quality.loss * 100.0f << "% loss";
}

/// A loopback UDP proxy between one client and the server, which delays and loses datagrams on the protocol's clock.
class LossyLink {
public:
    LossyLink(LinkQuality quality, uint32_t seed);
    ~LossyLink();
    LossyLink(const LossyLink&) = delete;

    /// What the client takes for the server.
    protocol::Address Address() const;
    /// Takes in what either side has sent, and passes on what is due.
    void Pump(uint16_t serverPort);

    LinkQuality quality;
    /// Datagrams that it holds true for vanish too, whichever way they go.
    std::function<bool(protocol::ByteView datagram)> blocks;

private:
    struct Datagram {
        protocol::Millis due;
        int socket;
        uint16_t port;
        Bytes bytes;
    };

    void Carry(int socket, uint16_t port, Bytes bytes);

    int front;
    std::map<uint16_t, int> backs;  ///< a socket towards the server for each of the client's ports
    std::deque<Datagram> inFlight;
    std::mt19937 chance;
};

}  // namespace qh
