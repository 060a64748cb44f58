#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class HandController : public Component {
public:
    static void ForceDryFire(bool /*enabled*/) { Unbuilt(); }
};

}  // namespace qh
