#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

/// The Robbery panel of the zones won and to come.
class UIRobberyZones : public Component {
public:
    enum class Command { Show = 0, Hide = 1, ResetIcons = 2, AdvanceIcons = 3 };

    /// Passes the command to the scene's panel; nothing without one.
    static void StartCommand(Command /*command*/) {
        if (instance) Unbuilt();
    }

private:
    static inline Ref<UIRobberyZones> instance;
};

}  // namespace qh
