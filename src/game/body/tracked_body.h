#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

enum class Anchor { CenterEye, LeftHand, RightHand };

/// The base of the body chain: proxies, the full-body solver and its drive, IK modes, gestures and hand poses.
class TrackedBody : public Component {
public:
    /// False when there is no first-person body.
    bool ShowBody(bool /*active*/) {
        Unbuilt();
        return false;
    }

    /// The pose is local to the tracking space.
    void SetProxyAnchor(Anchor, Vec3 /*position*/, Quat /*rotation*/) { Unbuilt(); }

protected:
    virtual void UpdateIKTargets() {}
    virtual void AfterBodyIK() {}
};

}  // namespace qh
