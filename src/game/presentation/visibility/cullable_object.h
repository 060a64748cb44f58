#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class CullableObject : public Component {
public:
    void DisableFirstPersonCulling() { Unbuilt(); }
    /// The middle of its culling sphere.
    Vec3 Position() const {
        Unbuilt();
        return GetObject().Position();
    }
};

}  // namespace qh
