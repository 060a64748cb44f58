#pragma once

#include "game/body/tracked_body_networked.h"

namespace qh {

/// Adds the ghost skeleton that a dead player plays on as, where the mode allows it.
class TrackedBodyGhost : public TrackedBodyNetworked {
public:
    bool ghostEnabled = false;
};

}  // namespace qh
