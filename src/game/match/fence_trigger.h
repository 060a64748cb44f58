#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

/// A box inside which the local player's guns only click.
class FenceTrigger : public Component {
    void OnStart() override { Unbuilt(); }
};

}  // namespace qh
