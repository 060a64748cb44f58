#pragma once

#include <string_view>

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

/// Bends a boss's upper body so that the muzzle of the enabled profile points at its target.
class BossAimPoser : public Component {
public:
    static void Describe(Type<BossAimPoser>& /*type*/) {}

    void Enable(std::string_view /*profileName*/) { Unbuilt(); }
    void Disable() { Unbuilt(); }
    bool IsEnabled() const { return false; }

    Ref<Object> AimTarget;  ///< the current target's object, set by the boss
};

}  // namespace qh
