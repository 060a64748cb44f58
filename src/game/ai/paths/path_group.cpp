/*
 * Turns named routes of waypoint objects into curves and moves objects along them. A name goes to
 * FindPath, RandomPointSet picks one of the route's sets, and CollectPoints reads the waypoints'
 * present positions as control points for a Spline. Follow travels that curve once, while
 * FollowLooping travels a list of points that BuildSmoothPointList samples from the curve and
 * keeps in the set. Both are coroutines that take one step per frame. An index of -1 stands for no
 * route or no set and passes through the helpers.
 */
#include "game/ai/paths/path_group.h"

#include "engine/base/math/random.h"
#include "engine/base/text/text.h"

namespace qh {

void PathGroup::PointSet::Describe(Type<PointSet>& type) {
    QH_FIELDS(type, points);
}

void PathGroup::Path::Describe(Type<Path>& type) {
    QH_FIELDS(type, name, startPoint, pointSets, endPoint);
}

void PathGroup::Describe(Type<PathGroup>& type) {
    QH_FIELDS(type, paths, debugMode);
}

std::vector<std::string> PathGroup::GetPathNames(std::string_view current, int& idx) const {
    std::vector<std::string> names;
    idx = -1;
    for (const Path& path : paths) {
        if (path.name.empty()) continue;
        // The index counts the returned names, not the routes: with routes "", "A" and "B" and
        // current "B" it is 1, though FindPath would give 2. This comparison respects case, and
        // the first of equal names wins.
        if (idx < 0 && path.name == current) idx = static_cast<int>(names.size());
        names.push_back(path.name);
    }
    return names;
}

std::string PathGroup::GetRandomPath() const {
    if (paths.empty()) return {};
    return paths[static_cast<size_t>(Random::Range(0, static_cast<int>(paths.size())))].name;
}

// For routes "gate" and "Gate", a search for "GATE" gives 0, or 1 with `last` set, which scans on
// instead of stopping at the first match.
int PathGroup::FindPath(std::string_view pathName, bool last) const {
    int found = -1;
    for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
        if (!EqualsIgnoreCase(paths[static_cast<size_t>(i)].name, pathName)) continue;
        found = i;
        if (!last) break;
    }
    return found;
}

// Accepts the -1 of a failed FindPath, but does not check the upper end, so any other index must
// be valid. The result indexes pointSets, which relies on Range leaving out its upper bound.
int PathGroup::RandomPointSet(int pathIdx) const {
    if (pathIdx < 0) return -1;
    const int sets = static_cast<int>(paths[static_cast<size_t>(pathIdx)].pointSets.size());
    return sets > 0 ? Random::Range(0, sets) : -1;
}

// Needs a valid pathIdx, which both callers check first. Null references are skipped, so a route
// that has lost a waypoint runs straight between that waypoint's neighbours.
void PathGroup::CollectPoints(int pathIdx, int pointSet, std::vector<Vec3>& points) const {
    points.clear();
    const Path& path = paths[static_cast<size_t>(pathIdx)];
    if (path.startPoint) points.push_back(path.startPoint->Position());
    // A route without sets runs straight from its start to its end.
    if (pointSet >= 0 && pointSet < static_cast<int>(path.pointSets.size())) {
        for (const Ref<Object>& point : path.pointSets[static_cast<size_t>(pointSet)].points) {
            if (point) points.push_back(point->Position());
        }
    }
    if (path.endPoint) points.push_back(path.endPoint->Position());
}

void PathGroup::GetPathPoints(std::string_view pathName, std::vector<Vec3>& points) const {
    points.clear();
    const int pathIdx = FindPath(pathName, false);
    if (pathIdx >= 0) CollectPoints(pathIdx, RandomPointSet(pathIdx), points);
}

std::optional<Spline> PathGroup::BuildCurve(std::string_view pathName) {
    const int pathIdx = FindPath(pathName, false);
    if (pathIdx < 0) return std::nullopt;
    return BuildCurve(pathIdx, RandomPointSet(pathIdx));
}

std::optional<Spline> PathGroup::BuildCurve(int pathIdx, int pointSet) {
    if (pathIdx < 0 || pathIdx >= static_cast<int>(paths.size())) return std::nullopt;
    CollectPoints(pathIdx, pointSet, controlPoints);
    Spline curve;
    // The range 0 to 1 lets callers pass their progress as the parameter. Initialize copies the
    // points, so the scratch vector is free for the next curve.
    if (!curve.Initialize(controlPoints, 0.0f, 1.0f)) return std::nullopt;
    return curve;
}

// The list is made once per set and does not follow waypoints that move later. The reference
// points into `paths`, so it holds only while that vector and the set stay unchanged.
const std::vector<Vec3>& PathGroup::BuildSmoothPointList(int pathIdx, int pointSet) {
    static const std::vector<Vec3> kNone;
    if (pathIdx < 0 || pathIdx >= static_cast<int>(paths.size())) return kNone;
    Path& path = paths[static_cast<size_t>(pathIdx)];
    if (pointSet < 0 || pointSet >= static_cast<int>(path.pointSets.size())) return kNone;
    std::vector<Vec3>& points = path.pointSets[static_cast<size_t>(pointSet)].smoothPoints;
    if (!points.empty()) return points;

    const std::optional<Spline> curve = BuildCurve(pathIdx, pointSet);
    debugPathIdx = pathIdx;
    debugPointSet = pointSet;
    if (!curve) return points;
    constexpr int kSamples = 200;
    constexpr float kSpacing = 0.75f;  // metres along the samples between stored points
    float travelled = 0.0f;
    Vec3 previous = kZero;
    for (int i = 0; i < kSamples; ++i) {
        const Vec3 p = curve->Evaluate(Clamp01(static_cast<float>(i) / static_cast<float>(kSamples)));
        if (i == 0) {
            points.push_back(p);
        } else {
            travelled += Distance(previous, p);
            // On a 20 m route the samples lie about 0.1 m apart and roughly every eighth is
            // stored. On a 300 m route they lie about 1.5 m apart, so each one passes and the
            // spacing is that of the samples.
            if (travelled > kSpacing && !Approximately(p, points.front())) {
                points.push_back(p);
                travelled = 0.0f;
            }
        }
        previous = p;
    }
    // Too short a route to close into a loop keeps its few points.
    if (points.size() < 3) return points;
    // Closes the loop and adds a neighbour at either end. Stored points A B C D E become A B C D
    // A, then D A B C D A, then D A B C D A B. The order matters, as both added points are picked
    // by their index after the step before.
    points.back() = points.front();
    points.insert(points.begin(), points[points.size() - 2]);
    points.push_back(points[2]);
    return points;
}

std::vector<Vec3> PathGroup::GetSmoothPathPoints(std::string_view pathName) {
    const int pathIdx = FindPath(pathName, true);
    return BuildSmoothPointList(pathIdx, RandomPointSet(pathIdx));
}

Vec3 PathGroup::ForwardAt(Vec3 current, const Spline& curve, float t, float stepSize) {
    // Too near the end there is no point ahead to aim at, so the present heading stays. With a
    // step of 0.01 this holds from t = 0.99.
    if (t + stepSize >= 1.0f) return current;
    return Normalized(curve.Evaluate(t + stepSize) - curve.Evaluate(t));
}

namespace {

void Face(Object& follower, Vec3 forward) {
    // A zero vector has no direction to look along, so the rotation stays as it is.
    if (SqrLength(forward) > 0.0f) follower.SetRotation(LookRotation(forward));
}

}  // namespace

Routine PathGroup::Follow(std::string pathName, Ref<Object> follower, float timeSecs, bool alwaysUpdateCurve,
                          bool orientToPath, Curve accelCurve, Callback<> onCompleted) {
    const int pathIdx = FindPath(pathName, true);
    // Picked once, before the loop, so that rebuilding the curve in each frame keeps to the same
    // set.
    const int pointSet = RandomPointSet(pathIdx);
    const bool accelerates = !accelCurve.keys.empty();  // the curve holds its last value past its last key
    float elapsed = 0.0f, realElapsed = 0.0f;
    std::optional<Spline> curve;
    while (true) {
        if (elapsed >= timeSecs) {
            onCompleted();
            co_return;
        }
        // A rebuild reads the waypoints again, which lets the curve follow them as they move.
        if (!curve || alwaysUpdateCurve) {
            curve = BuildCurve(pathIdx, pointSet);
            if (!curve) {
                Log::Error("[PathGroup] Invalid path name specified: {}", pathName);
                co_return;
            }
        }
        const float dt = Time::Delta();
        if (accelerates) {
            // The curve shapes the progress, and the pass still lasts `timeSecs` of frames.
            const float rate = accelCurve.Evaluate(realElapsed);
            elapsed += dt * rate;
            // Both sums grow by the same extra, so the time left still shrinks by dt. With 2 s to
            // go, dt 0.1 and rate 3, elapsed is 0.3 of 2.2: progress is 0.14 instead of 0.05, and
            // 1.9 s remain.
            timeSecs += dt * rate - dt;
        } else {
            elapsed += dt;
        }
        realElapsed += dt;
        const float u = timeSecs > 0.0f ? Clamp01(elapsed / timeSecs) : 1.0f;
        // The object can go between two frames, so it is checked after each wait. The routine then
        // ends without the callback.
        if (!follower) co_return;
        follower->SetPosition(Lerp(follower->Position(), curve->Evaluate(u), dt * 40.0f));
        if (orientToPath) {
            Face(*follower, Slerp(follower->Forward(), ForwardAt(follower->Forward(), *curve, u, 0.01f), dt * 40.0f));
        }
        co_await NextFrame();
    }
}

Routine PathGroup::FollowLooping(std::string pathName, Ref<Object> follower, float timeSecs, bool /*alwaysUpdateCurve*/,
                                 bool orientToPath) {
    const int pathIdx = FindPath(pathName, true);
    // Copied, since the routine keeps using the points over many frames. A route without sets
    // gives an empty list and ends in the error below, whereas Follow can travel it.
    const std::vector<Vec3> points = BuildSmoothPointList(pathIdx, RandomPointSet(pathIdx));
    if (points.size() < 2) {
        Log::Error("[PathGroup] Invalid path name specified: {}", pathName);
        co_return;
    }
    // Every segment takes the same time whatever its length: 41 points in 20 s give 0.5 s each.
    const float timePerSegment = timeSecs / static_cast<float>(points.size() - 1);
    size_t idx = 0, next = 1;
    float elapsed = 0.0f;
    while (true) {
        const float dt = Time::Delta();
        elapsed += dt;
        float u = timePerSegment > 0.0f ? Clamp01(elapsed / timePerSegment) : 1.0f;
        if (u >= 1.0f) {
            // `next` stays one ahead of `idx` and below the size, which the check for two points
            // above makes possible. At most one segment is passed per frame.
            ++next;
            if (next == points.size()) {
                idx = 0;
                next = 1;
            } else {
                ++idx;
            }
            elapsed = 0.0f;
            u = 0.0f;
        }
        if (!follower) co_return;
        const Vec3 target = Lerp(points[idx], points[next], u);
        if (orientToPath) {
            // The direction is taken before the move below, while the follower is still at its old
            // position.
            Face(*follower, Slerp(follower->Forward(), Normalized(target - follower->Position()), dt * 40.0f));
        }
        follower->SetPosition(Lerp(follower->Position(), target, dt * 40.0f));
        co_await NextFrame();
    }
}

}  // namespace qh
