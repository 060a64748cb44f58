#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

/// Aims and fires by itself, for testing.
class AutoPlayer : public Component {
    void OnEnable() override { Unbuilt(); }
};

}  // namespace qh
