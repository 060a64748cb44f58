#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class ItemHighlight : public Component {
public:
    void SetEnableGazeHighlight(bool /*value*/) { Unbuilt(); }
};

}  // namespace qh
