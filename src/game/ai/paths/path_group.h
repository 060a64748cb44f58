#pragma once

#include "engine/base/curve.h"
#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

/// Named flight paths.
class PathGroup : public Component {
public:
    /// A way between two places of the level.
    struct Path {
        std::string name;
        Ref<Object> startPoint;
        Ref<Object> endPoint;
    };

    std::string GetRandomPath() const {
        Unbuilt();
        return {};
    }
    std::vector<Vec3> GetSmoothPathPoints(std::string_view /*pathName*/) const {
        Unbuilt();
        return {};
    }
    Routine Follow(std::string /*pathName*/, Ref<Object> /*follower*/, float /*timeSecs*/, bool /*alwaysUpdateCurve*/,
                   bool /*orientToPath*/, Curve /*accelCurve*/, Callback<> /*onCompleted*/) {
        Unbuilt();
        co_return;
    }

    std::vector<Path> paths;
};

}  // namespace qh
