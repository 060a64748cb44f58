#pragma once

#include <string_view>

#include "engine/base/unbuilt.h"
#include "game/net/base_network_object.h"

namespace qh {

/// The timed events of a Deathmatch level, drawn one after another while the round runs.
class DeathmatchEvents : public BaseNetworkObject {
public:
    /// Every client lets events go on; the master schedules the first after a random delay.
    void StartEvents() { Unbuilt(); }
    /// No further events; a first start still pending is cancelled when none is running.
    void StopEvents() { Unbuilt(); }
    /// Starts the named event, on the master only.
    void StartEvent(std::string_view /*name*/) { Unbuilt(); }
};

}  // namespace qh
