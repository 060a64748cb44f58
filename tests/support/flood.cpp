#include "support/flood.h"

#include <enet/enet.h>

#include "protocol/transport.h"

namespace qh {

Flood::Flood(const char* from) {
    ENetAddress local{.port = 0};
    enet_address_set_host_ip(&local, from);
    host = enet_host_create(&local, protocol::Transport::kMostPeers, 2, 0, 0);
}

Flood::~Flood() {
    if (host) enet_host_destroy(host);
}

void Flood::Connect(uint16_t port, int count) {
    if (!host) return;
    ENetAddress server{.port = port};
    enet_address_set_host_ip(&server, "127.0.0.1");
    // The socket forgets its earlier connects, so that it never sends them again itself.
    for (int sent = 0; sent < count;) {
        for (size_t id = 0; id < host->peerCount; ++id) enet_peer_reset(&host->peers[id]);
        for (size_t id = 0; id < host->peerCount && sent < count; ++id, ++sent) enet_host_connect(host, &server, 2, 0);
        enet_host_flush(host);
    }
}

bool Flood::Connected() {
    if (!host) return false;
    ENetEvent event;
    bool taken = false;
    for (enet_uint32 before = ~host->totalReceivedPackets; before != host->totalReceivedPackets;) {
        before = host->totalReceivedPackets;
        while (enet_host_service(host, &event, 0) > 0) taken = taken || event.type == ENET_EVENT_TYPE_CONNECT;
    }
    return taken;
}

}  // namespace qh
