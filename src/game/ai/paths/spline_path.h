#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class SplinePath : public Component {
public:
    static void Describe(Type<SplinePath>& type) { type.Field("controlPoints", &SplinePath::controlPoints); }

    void SetControlPoints(std::span<const Vec3> points) {
        controlPoints.assign(points.begin(), points.end());
        Unbuilt();
    }

    Routine Follow(Ref<Object> /*follower*/, float /*timeSecs*/, bool /*orientToPath*/, Callback<> /*onCompleted*/) {
        Unbuilt();
        co_return;
    }

    /// The point at `t`, where 1 is the end.
    Vec3 Evaluate(float /*t*/) const {
        Unbuilt();
        return controlPoints.empty() ? kZero : controlPoints.back();
    }

    std::vector<Vec3> controlPoints;  ///< in the world, in path order
};

}  // namespace qh
