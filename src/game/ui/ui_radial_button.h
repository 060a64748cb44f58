/*
 * A component that only carries a reference to an action flow.
 */
#pragma once

#include "engine/scene/component.h"

namespace qh {

class ActionFlow;

class UIRadialButton : public Component {
public:
    Ref<ActionFlow> activatedAction;
};

}  // namespace qh
