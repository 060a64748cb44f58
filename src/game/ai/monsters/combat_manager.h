#pragma once

#include "engine/scene/component.h"

namespace qh {

/// The director of the wave modes: which monster attacks whom, and from where.
class CombatManager : public Component {};

}  // namespace qh
