/*
 * Relays UDP datagrams between one client and the server over loopback, holding them back for a
 * set delay and dropping a random share. The client talks to the front socket, and each of its
 * ports gets a socket of its own towards the server, so that an answer arriving there can be sent
 * back to the right port. Nothing moves between calls of Pump, which takes in both directions and
 * then sends what is due.
 */
#include "support/lossy_link.h"

#include <netinet/in.h>
#include <unistd.h>

#include <system_error>

namespace qh {
namespace {

sockaddr_in Loopback(uint16_t port) {
    return {.sin_family = AF_INET, .sin_port = htons(port), .sin_addr = {htonl(INADDR_LOOPBACK)}};
}

int OpenSocket() {
    const int opened = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(0);
    if (bind(opened, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot open a loopback socket");
    }
    return opened;
}

void ReceiveAll(int socket, auto&& take) {
    uint8_t buffer[4096];
    sockaddr_in from;
    socklen_t fromSize = sizeof from;
    ssize_t size;
    // The sockets do not block, so a negative size ends the loop once nothing is waiting; an empty
    // datagram gives 0 and is still passed on.
    while ((size = recvfrom(socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize)) >= 0) {
        take(ntohs(from.sin_port), Bytes(buffer, buffer + size));
    }
}

}  // namespace

LossyLink::LossyLink(LinkQuality quality, uint32_t seed) : quality(quality), front(OpenSocket()), chance(seed) {}

LossyLink::~LossyLink() {
    close(front);
    for (const auto& [port, back] : backs) close(back);
}

protocol::Address LossyLink::Address() const {
    sockaddr_in address;
    socklen_t size = sizeof address;
    getsockname(front, reinterpret_cast<sockaddr*>(&address), &size);
    return {"127.0.0.1", ntohs(address.sin_port)};
}

void LossyLink::Pump(uint16_t serverPort) {
    ReceiveAll(front, [&](uint16_t clientPort, Bytes bytes) {
        if (!backs.contains(clientPort)) backs[clientPort] = OpenSocket();
        Carry(backs[clientPort], serverPort, std::move(bytes));
    });
    for (const auto& [clientPort, back] : backs) {
        ReceiveAll(back, [&](uint16_t, Bytes bytes) { Carry(front, clientPort, std::move(bytes)); });
    }
    // Stops at the first datagram not yet due, so none overtakes another, even if the delay has
    // been shortened meanwhile.
    for (; !inFlight.empty() && inFlight.front().due <= protocol::Clock::Now(); inFlight.pop_front()) {
        const Datagram& datagram = inFlight.front();
        const sockaddr_in to = Loopback(datagram.port);
        sendto(datagram.socket, datagram.bytes.data(), datagram.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to);
    }
}

void LossyLink::Carry(int socket, uint16_t port, Bytes bytes) {
    // Loss is settled on entry, so a later change of quality leaves alone what is already in
    // flight.
    if (std::bernoulli_distribution(quality.loss)(chance) || (blocks && blocks(bytes))) return;
    inFlight.push_back({protocol::Clock::Now() + quality.delayMs, socket, port, std::move(bytes)});
}

}  // namespace qh
