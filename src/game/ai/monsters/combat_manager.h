#pragma once

#include "engine/scene/component.h"

namespace qh {

/// The director of the wave modes, which places monsters within the pressure budget.
class CombatManager : public Component {};

}  // namespace qh
