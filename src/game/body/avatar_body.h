#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

enum class Anchor { CenterEye, LeftHand, RightHand };

class AvatarBody : public Component {
public:
    /// False when there is no first-person body.
    bool ShowBody(bool /*active*/) {
        Unbuilt();
        return false;
    }

    /// The pose is local to the tracking space.
    void SetProxyAnchor(Anchor, Vec3 /*position*/, Quat /*rotation*/) { Unbuilt(); }

    bool ghostEnabled = false;
};

}  // namespace qh
