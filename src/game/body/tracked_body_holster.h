#pragma once

#include "game/body/tracked_body.h"

namespace qh {

/// A body outside the networked chain that can pull each hand onto a thigh holster.
class TrackedBodyHolster : public TrackedBody {};

}  // namespace qh
