#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class DynamicCloth : public Component {
public:
    /// Makes a bullet hole there, and pushes the cloth.
    void hit(Vec2 /*uv*/, Vec3 /*dir*/) { Unbuilt(); }
};

}  // namespace qh
