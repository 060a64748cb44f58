#pragma once

#include "game/body/tracked_body_ghost.h"

namespace qh {

/// Adds the local player's first-person arms.
class TrackedBodyFPS : public TrackedBodyGhost {};

}  // namespace qh
