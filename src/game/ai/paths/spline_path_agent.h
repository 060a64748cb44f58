#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class SplinePath;

/// Moves its object along a path.
class SplinePathAgent : public Component {
public:
    void SetPath(Ref<SplinePath> /*path*/) { Unbuilt(); }
    void Reset() { Unbuilt(); }

    float Speed = 1.0f;     ///< metres a second
    Vec3 Velocity = kZero;  ///< over the last step
};

}  // namespace qh
