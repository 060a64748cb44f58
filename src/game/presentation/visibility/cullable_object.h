#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class CullableObject : public Component {
public:
    void DisableFirstPersonCulling() { Unbuilt(); }
    /// Lists the active renderers, particles and bone chains below it; `clearAll` first forgets what it had.
    void AutoPopulate(bool /*clearAll*/) { Unbuilt(); }
    /// The middle of its culling sphere.
    Vec3 Position() const {
        Unbuilt();
        return GetObject().Position();
    }
};

}  // namespace qh
