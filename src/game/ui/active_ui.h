#pragma once

#include "engine/base/ref.h"

namespace qh {

class ActionFlow;

/// An open walk-up panel.
struct ActiveUI {
    std::string name;
    Ref<ActionFlow> hideActions;  ///< also its identity
    int priority = 1;             ///< it hides panels of this priority and lower
};

}  // namespace qh
