#pragma once

#include "engine/scene/object.h"

namespace qh {

/// One proxy of a remote body with the pose last received for it, which the proxy eases toward.
struct ProxyTransform {
    ProxyTransform() = default;
    /// The target starts as the proxy's own local pose.
    explicit ProxyTransform(Ref<Object> t);

    /// Takes a world pose as the target, in the space of the proxy's current parent. Without `interpolate` the
    /// proxy jumps there.
    void ReadStream(Vec3 position, Quat rotation, bool interpolate);
    /// Covers 30 × the frame time of what is left.
    void Interpolate();

    Ref<Object> t;
    Vec3 interpToPos = kZero;
    Quat interpToRot = kIdentity;
};

}  // namespace qh
