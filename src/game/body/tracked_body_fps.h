#pragma once

#include "engine/base/unbuilt.h"
#include "game/body/tracked_body_ghost.h"

namespace qh {

/// Adds the local player's first-person arms.
class TrackedBodyFPS : public TrackedBodyGhost {
public:
    /// False when there is no first-person body.
    bool ShowBody(bool /*active*/) {
        Unbuilt();
        return false;
    }
};

}  // namespace qh
