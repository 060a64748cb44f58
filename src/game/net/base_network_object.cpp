/*
 * Keeps the component among the network client's listeners from its enable to its disable.
 */
#include "game/net/base_network_object.h"

#include "engine/net/network.h"

namespace qh {

void BaseNetworkObjectWithRoomCallbacks::OnEnable() {
    Network::Client().AddListener(this);
}

void BaseNetworkObjectWithRoomCallbacks::OnDisable() {
    Network::Client().RemoveListener(this);
}

}  // namespace qh
