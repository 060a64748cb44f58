#pragma once

#include <vector>

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class CullableObject : public Component {
public:
    /// Bits of what visibility switches on and off.
    enum class Components { GameObjects = 1, Renderers = 2, Particles = 4, Scripts = 8 };

    void DisableFirstPersonCulling() { Unbuilt(); }
    /// Lists the active renderers, particles and bone chains below it; `clearAll` first forgets what it had.
    void AutoPopulate(bool /*clearAll*/) { Unbuilt(); }
    /// The middle of its culling sphere.
    Vec3 Position() const {
        Unbuilt();
        return GetObject().Position();
    }

    Components components{};
    std::vector<Ref<Component>> scripts;  ///< enabled while seen, disabled while culled
};

}  // namespace qh
