#pragma once

#include "engine/base/curve.h"
#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

/// Named flight paths.
class PathGroup : public Component {
public:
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
};

}  // namespace qh
