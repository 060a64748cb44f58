#pragma once

#include "game/body/tracked_body_melee.h"

namespace qh {

/// Puts another humanoid model under a living body.
class TrackedBodyReplacement : public TrackedBodyMelee {};

}  // namespace qh
