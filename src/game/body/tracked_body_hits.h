#pragma once

#include "game/body/tracked_body.h"

namespace qh {

/// Adds props, the ragdoll's bodies and colliders, hit points and hit reactions.
class TrackedBodyHits : public TrackedBody {};

}  // namespace qh
