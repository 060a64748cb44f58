#pragma once

#include "engine/base/math/math.h"

namespace qh {

/// Seen from its front, the corners run clockwise.
struct Triangle {
    /// Points to the front, and is twice as long as the area is large.
    Vec3 AreaNormal() const { return Cross(b - a, c - a); }

    Vec3 a;
    Vec3 b;
    Vec3 c;
};

}  // namespace qh
