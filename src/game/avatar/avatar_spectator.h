#pragma once

#include "game/avatar/avatar_base.h"

namespace qh {

/// Watches a match: floats, takes no damage, and carries its own camera rig.
class AvatarSpectator : public AvatarBase {};

}  // namespace qh
