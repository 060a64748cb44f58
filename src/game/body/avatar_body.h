#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class AvatarBody : public Component {
public:
    /// False when there is no first-person body.
    bool ShowBody(bool /*active*/) {
        Unbuilt();
        return false;
    }

    bool ghostEnabled = false;
};

}  // namespace qh
