#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

/// Switches the level's baked visibility by zone.
class OcclusionManager : public Component {
public:
    /// The zone the local player is in; empty when there is none.
    static std::string CurrentZone() {
        Unbuilt();
        return {};
    }
    /// Shows what can be seen from that zone, whichever zone the player stands in.
    static void SwitchToZone(std::string_view /*zone*/) { Unbuilt(); }
};

}  // namespace qh
