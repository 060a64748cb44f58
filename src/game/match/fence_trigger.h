#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

/// A box inside which the local player's guns only click.
class FenceTrigger : public Component {
public:
    /// Whether the head is inside; each output, whether that hand's gun should only click.
    bool TestTrigger(bool& leftDryFire, bool& rightDryFire) {
        leftDryFire = rightDryFire = false;
        Unbuilt();
        return false;
    }

private:
    void OnStart() override { Unbuilt(); }
};

}  // namespace qh
