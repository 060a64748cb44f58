#pragma once

#include "engine/scene/component.h"

namespace qh {

class SplinePath : public Component {
public:
    static void Describe(Type<SplinePath>& type) { type.Field("controlPoints", &SplinePath::controlPoints); }

    std::vector<Vec3> controlPoints;  ///< in the world, in path order
};

}  // namespace qh
