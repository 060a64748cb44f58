#pragma once

#include "engine/base/math/math.h"

namespace qh {

/// Where a tracked thing is, and which way it faces.
struct TrackedPose {
    Vec3 position = kZero;
    Quat rotation = kIdentity;

    Vec3 operator*(const Vec3& local) const { return position + rotation * local; }
    TrackedPose operator*(const TrackedPose& local) const {
        return {*this * local.position, rotation * local.rotation};
    }

    /// Degrees about the vertical. Looking straight down or up, it is the way the body faces.
    float Heading() const {
        const Vec3 forward = rotation * kForward;
        const Vec3 ahead = forward - rotation * kUp * forward.y;
        return std::atan2(ahead.x, ahead.z) * kRadToDeg;
    }

    TrackedPose Inverted() const {
        const Quat back = Inverse(rotation);
        return {back * -position, back};
    }
};

}  // namespace qh
