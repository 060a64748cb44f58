#pragma once

#include "game/body/tracked_body_fps.h"

namespace qh {

/// Adds the first-person hit collider and the physical hand bones.
class TrackedBodyMelee : public TrackedBodyFPS {};

}  // namespace qh
