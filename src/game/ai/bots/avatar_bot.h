#pragma once

#include "game/avatar/avatar_base.h"

namespace qh {

/// An avatar that the master client drives, to fill a place in a match.
class AvatarBot : public AvatarBase {};

}  // namespace qh
