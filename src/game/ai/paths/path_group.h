#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/math/curve.h"
#include "engine/scene/component.h"
#include "game/ai/paths/spline_path.h"

namespace qh {

/// Named routes through the level, each from a start to an end through one of several alternative sets of waypoints.
/// The waypoints are objects, so routes move with the level. Names match ignoring case.
class PathGroup : public Component {
public:
    /// One alternative series of waypoints.
    struct PointSet {
        static void Describe(Type<PointSet>& type);

        std::vector<Ref<Object>> points;
        std::vector<Vec3> smoothPoints;  ///< the evenly spaced loop, made on first request
    };

    /// A way between two places of the level.
    struct Path {
        static void Describe(Type<Path>& type);

        std::string name;
        Ref<Object> startPoint;
        std::vector<PointSet> pointSets;
        Ref<Object> endPoint;
    };

    static void Describe(Type<PathGroup>& type);

    /// The names that are not empty, and where `current` stands among them (-1 for nowhere).
    std::vector<std::string> GetPathNames(std::string_view current, int& idx) const;
    /// Empty for a group without routes.
    std::string GetRandomPath() const;
    /// Start, waypoints of a random set, and end of the first route of that name; empty for none.
    void GetPathPoints(std::string_view pathName, std::vector<Vec3>& points) const;
    /// The loop of a random set of the last route of that name; empty for none.
    std::vector<Vec3> GetSmoothPathPoints(std::string_view pathName);

    /// One pass along the route's curve in `timeSecs`; an empty `accelCurve` is none.
    Routine Follow(std::string pathName, Ref<Object> follower, float timeSecs, bool alwaysUpdateCurve,
                   bool orientToPath, Curve accelCurve, Callback<> onCompleted = nullptr);
    /// Round the route's loop for ever, a lap in `timeSecs`.
    Routine FollowLooping(std::string pathName, Ref<Object> follower, float timeSecs, bool alwaysUpdateCurve,
                          bool orientToPath);

    std::vector<Path> paths;
    bool debugMode = true;

private:
    int FindPath(std::string_view pathName, bool last) const;
    int RandomPointSet(int pathIdx) const;
    std::optional<Spline> BuildCurve(std::string_view pathName);
    std::optional<Spline> BuildCurve(int pathIdx, int pointSet);
    const std::vector<Vec3>& BuildSmoothPointList(int pathIdx, int pointSet);
    void CollectPoints(int pathIdx, int pointSet, std::vector<Vec3>& points) const;
    static Vec3 ForwardAt(Vec3 current, const Spline& curve, float t, float stepSize);

    std::vector<Vec3> controlPoints;  ///< scratch for building curves
    int debugPathIdx = -1;
    int debugPointSet = -1;
};

}  // namespace qh
